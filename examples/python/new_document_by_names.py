"""New doc + table + save doc: by member names only, a new document with
text, a 5 x 3 table and the bookmark "klop", saved as "sample.doc"."""

from quenlow_samples import quenlow, sample_folder

try:
    application = quenlow.GetActiveObject("Word.Application.10")
except quenlow.AutomationError:
    application = quenlow.DispatchEx("Word.Application.10")
    application.Visible = True
application.Documents.Add()
application.Selection.Font.Size = 12
application.Selection.TypeText("Текст:")
application.Selection.Font.Bold = True
application.Selection.TypeText("\r\nNew string...")
application.ActiveDocument.Tables.Add(Range=application.Selection.Range, NumRows=5, NumColumns=3)
for move in range(4):
    application.ActiveDocument.Bookmarks.Add(Range=application.Selection.Range, Name="klop")
    application.ActiveDocument.Bookmarks.DefaultSorting = 0
    application.ActiveDocument.Bookmarks.ShowHidden = False
    if move < 3:
        application.Selection.MoveRight(Unit=12)
for _ in range(4):
    application.Selection.Goto(What=-1, Name="klop")
    application.Selection.TypeText("_X_X_X_")
path = sample_folder() / "sample.doc"
application.ActiveDocument.SaveAs(str(path))
print(f"Saved {path}")
