"""From Excel: opens "xl.xls" in an Excel of its own, prints its used area
from A1 to the last cell, one row a line with its cells between tabs, and
quits that Excel."""

from quenlow_samples import quenlow, sample_folder

excel = quenlow.DispatchEx("Excel.Application")
workbook = excel.Workbooks.Open(str(sample_folder() / "xl.xls"))
workbook.Worksheets.Item(1).Cells.SpecialCells(11).Activate()  # xlCellTypeLastCell
last_row, last_column = excel.ActiveCell.Row, excel.ActiveCell.Column
rows = excel.Range("A1", excel.Cells.Item(last_row, last_column)).Value2
excel.Quit()


def text(value):
    if value is None:
        return ""
    if isinstance(value, bool):
        return str(value)
    if isinstance(value, float):
        return f"{value:.15g}"
    return str(value)


for row in rows:
    print("\t".join(text(value) for value in row))
