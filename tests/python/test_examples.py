"""The example scripts, each run against the stand-ins in a test's own
runtime, and what it did read back through automation."""

import os
import pathlib
import subprocess
import sys

import pytest

import quenlow
from conftest import BUILD, ROOT, wait_until

EXAMPLES = ROOT / "examples" / "python"
sys.path.insert(0, str(EXAMPLES))
from quenlow_samples import jpeg_size  # noqa: E402


def run_example(name, samples, tmp_path):
    # Output goes to a file: a server the script starts keeps its standard
    # output, so a pipe would not end with the script.
    output = tmp_path / f"{name}.out"
    with open(output, "w") as sink:
        finished = subprocess.run([sys.executable, str(EXAMPLES / f"{name}.py"), str(samples)], cwd=ROOT,
                                  env=dict(os.environ, PYTHONPATH=str(BUILD / "python")), stdout=sink,
                                  stderr=subprocess.STDOUT, timeout=120)
    text = output.read_text()
    assert finished.returncode == 0, text
    return text.strip()


@pytest.fixture
def example(samples, tmp_path):
    return lambda name: run_example(name, samples, tmp_path)


def running_word():
    return quenlow.GetActiveObject("Word.Application")


def whole_text(document):
    return document.Range(quenlow.Missing, quenlow.Missing).Text


def test_launch_word(example):
    example("launch_word")
    assert running_word().Visible is True


def test_open_document(example, samples):
    example("open_document")
    assert running_word().ActiveDocument.FullName == str(samples / "3.doc")


def test_new_document_by_names(example, samples):
    example("new_document_by_names")
    assert (samples / "sample.doc").is_file()
    document = running_word().ActiveDocument
    assert document.FullName == str(samples / "sample.doc")
    assert document.Tables.Count == 1 and document.Bookmarks.Exists("klop")
    assert whole_text(document).startswith("Текст:\rNew string...")
    assert whole_text(document).count("_X_X_X_") == 4


def test_search_and_replace(example):
    example("search_and_replace")
    assert whole_text(running_word().ActiveDocument).count("M_A_T_R_I_X") == 1


def test_page_setup(example):
    example("page_setup")
    word = running_word()
    page = word.ActiveDocument.PageSetup
    assert (page.PageWidth, page.PageHeight) == (word.CentimetersToPoints(10.0),) * 2
    assert (page.LeftMargin, page.TopMargin) == (word.CentimetersToPoints(2.5), word.CentimetersToPoints(2.0))
    assert page.Orientation == 1
    assert word.Options.CheckSpellingAsYouType is False and word.Options.CheckGrammarAsYouType is False


def test_text_ranges(example):
    printed = example("text_ranges")
    document = running_word().ActiveDocument
    assert printed == document.Range(25, 35).Text.strip()
    font = document.Range(25, 35).Font
    assert (font.Bold, font.Size, font.Color) == (-1, 14.0, 255)  # Word's True is -1
    assert whole_text(document)[35:49] == "-- INSERTED --"


def test_find_and_select(example):
    example("find_and_select")
    word = running_word()
    text = whole_text(word.ActiveDocument)
    assert word.Selection.Text == "Picture"
    assert word.Selection.Start == text[:-1].rfind("Picture")


def test_picture_over_word(example, samples):
    reader = quenlow.DispatchEx("Word.Application")
    original = whole_text(reader.Documents.Open(str(samples / "opit.doc")))
    reader.Quit(SaveChanges=0)
    example("picture_over_word")
    pasted = whole_text(running_word().ActiveDocument)
    at = original[:-1].rfind("Picture")
    # The word's seven characters are now the one character of the picture.
    assert pasted[:at] + pasted[at + 1:] == original[:at] + original[at + 7:]
    assert pasted[at] not in "Picture"


def test_picture_in_frame(example, samples):
    example("picture_in_frame")
    width, height = jpeg_size(samples / "AtExpl.jpg")
    frames = running_word().ActiveDocument.Frames
    assert frames.Count == 1
    frame = frames.Item(1)
    assert (frame.Width, frame.Height) == (width * 2, height * 4)
    assert (frame.HorizontalPosition, frame.VerticalPosition) == (50.0, 30.0)


def test_document_statistics(example):
    printed = example("document_statistics")
    document = running_word().ActiveDocument
    counts = [document.ComputeStatistics(statistic) for statistic in (0, 3, 5, 2)]
    assert printed == "Words: {}, Znaki: {}, Znaki with _: {}, Pages: {}".format(*counts)


def test_table_rows_and_columns(example):
    assert example("table_rows_and_columns") == "Rows: 10, Columns: 6"
    word = running_word()
    table = word.ActiveDocument.Tables.Item(1)
    assert table.Cell(2, 2).Range.Text.startswith("MaTriX")
    assert table.Columns.Item(6).Shading.Texture == 200 and table.Rows.Item(6).Shading.Texture == 200
    assert table.Cell(1, 2).Range.Text.startswith("xXx")
    assert (word.Selection.Font.Color, word.Selection.Font.Italic, word.Selection.Font.Size) == (255, -1, 16.0)


def test_sheet_to_excel(example):
    example("sheet_to_excel")
    excel = quenlow.GetActiveObject("Excel.Application")
    assert excel.Visible is True
    assert excel.Workbooks.Count == 1 and excel.ActiveWorkbook.Worksheets.Count == 1
    sheet = excel.ActiveSheet
    assert sheet.Cells(1, 1).Value2 == sheet.Cells(5, 5).Value2 == "XX___1___XX"
    assert sheet.Cells(1, 2).Value2 is None
    assert sheet.Cells(1, 1).VerticalAlignment == -4108


def test_grid_from_excel(example, samples, excel):
    printed = example("grid_from_excel").split("\n")
    expected = excel.Workbooks.Open(str(samples / "xl.xls")).Worksheets(1).UsedRange.Value2
    assert len(printed) == len(expected)
    assert [line.split("\t")[0] for line in printed] == [
        "" if row[0] is None else (f"{row[0]:.15g}" if isinstance(row[0], float) else str(row[0])) for row in expected]
    # Its own Excel has quit: only the test's is left.
    assert wait_until(lambda: len([p for p in pathlib.Path("/proc").glob("[0-9]*") if _is_excel(p)]) == 1)


def _is_excel(process):
    try:
        return os.readlink(process / "exe").endswith("quenlow-excel") and \
            f"XDG_RUNTIME_DIR={os.environ['XDG_RUNTIME_DIR']}".encode() in (process / "environ").read_bytes()
    except OSError:
        return False


def test_fill_ten_thousand_cells(example):
    assert example("fill_ten_thousand_cells").startswith("10000 cells written and read back in ")
