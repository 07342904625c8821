"""Page Setup: a 10 x 10 cm landscape page with margins of 2 and 2.5 cm,
spelling and grammar checking off."""

from quenlow_samples import open_sample_document, word

application = word()
open_sample_document(application, "3.doc")
for setting, centimetres in [("PageWidth", 10.0), ("PageHeight", 10.0), ("TopMargin", 2.0),
                             ("BottomMargin", 2.0), ("LeftMargin", 2.5), ("RightMargin", 2.0)]:
    setattr(application.ActiveDocument.PageSetup, setting, application.CentimetersToPoints(centimetres))
application.ActiveDocument.PageSetup.Orientation = 1  # wdOrientLandscape
application.Options.CheckSpellingAsYouType = False
application.Options.CheckGrammarAsYouType = False
page = application.ActiveDocument.PageSetup
print(f"Page {page.PageWidth} x {page.PageHeight} points, orientation {page.Orientation}")
