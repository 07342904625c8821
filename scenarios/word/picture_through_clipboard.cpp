/*
 * Carries a picture from a file into a Word document by way of the clipboard. The clipboard is
 * filled first, then the document is opened, the word in it found and selected, and the picture
 * pasted over it.
 */
#include "scenarios/word/picture_through_clipboard.h"

#include "platform/vcl/clipboard.h"
#include "scenarios/word/find_and_select_word.h"
#include "word/application.h"
#include "word/open_sample_document.h"

namespace scenarios {

void PutPictureOnClipboard(vcl::Image& Image1) {
    Image1.picture().loadFromFile("AtExpl.jpg");
    vcl::Clipboard().assign(Image1.picture());
}

void Button8Click(oleserver::WordApplication& WordApplication1, oleserver::WordDocument& WordDocument1,
                  vcl::Image& Image1) {
    PutPictureOnClipboard(Image1);
    const word::SampleDocument sample = word::OpenSampleDocument(WordApplication1, WordDocument1, "opit.doc");
    word::application(WordApplication1).setVisible(true);

    FoundBounds found = ScanForWord(WordDocument1);
    word::document(WordDocument1).Range(found.start, found.end).Select();
    // Paste replaces what is selected, so the found range has to be selected before this call.
    word::application(WordApplication1).Selection().Paste();
}

} // namespace scenarios
