"""Pictures 1: puts "AtExpl.jpg" on the clipboard and pastes it over the
last "Picture" of "opit.doc"."""

from quenlow_samples import last_occurrence, open_sample_document, put_picture_on_clipboard, sample_folder, word

put_picture_on_clipboard(sample_folder() / "AtExpl.jpg")
application = word()
document = open_sample_document(application, "opit.doc")
start, end = last_occurrence(document, "Picture")
document.Range(start, end).Select()
application.Selection.Paste()
print(f"Pasted the picture at {start}")
