"""Statistics of document: Word's counts of words, characters and pages of "opit.doc"."""

from quenlow_samples import open_sample_document, word

document = open_sample_document(word(), "opit.doc")
words, characters, with_spaces, pages = (document.ComputeStatistics(statistic) for statistic in (0, 3, 5, 2))
print(f"Words: {words}, Znaki: {characters}, Znaki with _: {with_spaces}, Pages: {pages}")
