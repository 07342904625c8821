"""Table (Rows and Columns): adds a 10 x 6 table to "tables.doc", fills and
shades it, and prints its row and column counts."""

from quenlow_samples import open_sample_document, quenlow, word

application = word()
document = open_sample_document(application, "tables.doc")
document.Tables.Add(document.Range(290, 292), 10, 6, None, None)
table = document.Tables.Item(1)
print(f"Rows: {table.Rows.Count}, Columns: {table.Columns.Count}")
table.Cell(2, 2).Range.Text = "MaTriX"
table.Columns.Item(6).Shading.Texture = 200  # wdTexture20Percent
table.Rows.Item(6).Shading.Texture = 200
table.Cell(1, 2).Select()
application.Selection.Text = "xXx"
application.Selection.Font.Color = 255  # wdColorRed
application.Selection.Font.Italic = 1
application.Selection.Font.Size = 16.0
