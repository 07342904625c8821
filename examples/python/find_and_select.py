"""Search and select word "Picture": selects the last "Picture" of
"opit.doc", found by scanning the text through Word."""

from quenlow_samples import last_occurrence, open_sample_document, word

application = word()
document = open_sample_document(application, "opit.doc")
start, end = last_occurrence(document, "Picture")
document.Range(start, end).Select()
print(f"Selected {application.Selection.Text!r} at {start}")
