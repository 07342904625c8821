"""Collections and default members: len(), iteration, obj(i), obj[i]."""

import json

import pytest

import quenlow
from conftest import BIN


def test_word_documents(word):
    documents = word.Documents
    assert len(documents) == 0 and list(documents) == []
    for name in ["3.doc", "opit.doc"]:
        documents.Open(str(BIN / name))
    assert len(documents) == 2
    assert [document.Name for document in documents] == ["3.doc", "opit.doc"]
    assert documents[2].Name == documents(2).Name == documents.Item(2).Name == "opit.doc"


def test_excel_sheets_and_ranges(excel):
    excel.SheetsInNewWorkbook = 3
    workbook = excel.Workbooks.Add()
    assert len(workbook.Worksheets) == 3
    assert workbook.Worksheets(2).Name == workbook.Worksheets[2].Name == "Sheet2"
    cells = workbook.Worksheets(1).Range("A1:B2")
    cells.Value2 = ((1, 2), (3, 4))
    assert [cell.Value2 for cell in cells] == [1, 2, 3, 4]


def test_an_object_is_true_without_asking_the_server(runtime, monkeypatch):
    monkeypatch.setenv("QUENLOW_COM_TRACE", str(runtime.trace))
    server = quenlow.DispatchEx("Quenlow.TestServer")
    assert server
    assert not [line for line in runtime.trace.read_text().splitlines() if '"Count"' in line]


def test_an_object_without_count_is_no_collection(server):
    with pytest.raises(quenlow.AutomationError, match="Method 'Count' not supported"):
        len(server)
    with pytest.raises(quenlow.AutomationError, match="Method 'Count' not supported"):
        iter(server)
