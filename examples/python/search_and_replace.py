"""Search and Replace: opens "3.doc" and replaces one "X-Man" with "M_A_T_R_I_X"."""

from quenlow_samples import open_sample_document, quenlow, word

application = word()
document = open_sample_document(application, "3.doc")
found = document.Range(quenlow.Missing, quenlow.Missing).Find.Execute(
    FindText="X-Man", ReplaceWith="M_A_T_R_I_X", Replace=1)  # wdReplaceOne
print("Replaced one X-Man" if found else "No X-Man found")
