"""Open document: opens "3.doc" from the sample folder in Word."""

from quenlow_samples import open_sample_document, word

document = open_sample_document(word(), "3.doc")
print(f"Opened {document.FullName}")
