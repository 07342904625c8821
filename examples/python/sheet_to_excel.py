"""To Excel: a new Excel with a one-sheet workbook, "XX___1___XX" in A1 and
E5, every cell centred vertically, columns fitted, shown."""

from quenlow_samples import quenlow

excel = quenlow.DispatchEx("Excel.Application")
excel.SheetsInNewWorkbook = 1
sheet = excel.Workbooks.Add().Worksheets(1)
sheet.Cells.VerticalAlignment = -4108  # xlCenter
sheet.Cells[1, 1] = "XX___1___XX"
sheet.Cells[5, 5] = "XX___1___XX"
sheet.Cells.Columns.AutoFit()
excel.Visible = True
print(f"A1 and E5 hold {sheet.Cells(5, 5).Value2!r}")
