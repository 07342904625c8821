"""Text: formats the characters 25 to 35 of "opit.doc" bold, 14 points and
red, inserts a text after the range 15 to 35, and prints the range 25 to 35."""

from quenlow_samples import open_sample_document, word

application = word()
document = open_sample_document(application, "opit.doc")
marker = document.Range(15, 35)
document.Range(25, 35).Font.Bold = 1
document.Range(25, 35).Font.Size = 14.0
document.Range(25, 35).Font.Color = 255  # wdColorRed
marker.InsertAfter("-- INSERTED --")
print(document.Range(25, 35).Text)
