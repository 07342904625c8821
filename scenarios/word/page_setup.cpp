/*
 * Opens a document, sets page size, orientation and margins on the active document, changes two
 * checking options and shows Word last, when the changes are done. Lengths are given in
 * centimetres, while the page setup takes points, so Word converts each one first.
 */
#include "scenarios/word/page_setup.h"

#include "platform/typelib/word_library.h"
#include "word/application.h"
#include "word/open_sample_document.h"

namespace scenarios {

// Each length is converted by Word before the document and its page setup
// are fetched for it, afresh for every assignment.
void Button5Click(oleserver::WordApplication& WordApplication1, oleserver::WordDocument& WordDocument1) {
    const word::SampleDocument sample = word::OpenSampleDocument(WordApplication1, WordDocument1, "3.doc");

    // There are 72 points to an inch of 2.54 cm, so 10 cm becomes about 283.5 points.
    const float pageWidth = word::application(WordApplication1).CentimetersToPoints(10.0f);
    word::application(WordApplication1).ActiveDocument().PageSetup().setPageWidth(pageWidth);

    const float pageHeight = word::application(WordApplication1).CentimetersToPoints(10.0f);
    word::application(WordApplication1).ActiveDocument().PageSetup().setPageHeight(pageHeight);

    // Word exchanges width and height when the orientation changes, which makes no difference to a
    // square page. It rearranges the margins too, so they are set after this step.
    word::application(WordApplication1)
        .ActiveDocument()
        .PageSetup()
        .setOrientation(typelib::word::constants::wdOrientLandscape);

    const float topMargin = word::application(WordApplication1).CentimetersToPoints(2.0f);
    word::application(WordApplication1).ActiveDocument().PageSetup().setTopMargin(topMargin);

    const float bottomMargin = word::application(WordApplication1).CentimetersToPoints(2.0f);
    word::application(WordApplication1).ActiveDocument().PageSetup().setBottomMargin(bottomMargin);

    // About 70.9 points, against about 56.7 for the 2 cm margins.
    const float leftMargin = word::application(WordApplication1).CentimetersToPoints(2.5f);
    word::application(WordApplication1).ActiveDocument().PageSetup().setLeftMargin(leftMargin);

    const float rightMargin = word::application(WordApplication1).CentimetersToPoints(2.0f);
    word::application(WordApplication1).ActiveDocument().PageSetup().setRightMargin(rightMargin);

    // These options belong to the Word application and not to the document, so they also affect
    // other documents open in it.
    word::application(WordApplication1).Options().setCheckSpellingAsYouType(false);
    word::application(WordApplication1).Options().setCheckGrammarAsYouType(false);

    word::application(WordApplication1).setVisible(true);
}

} // namespace scenarios
