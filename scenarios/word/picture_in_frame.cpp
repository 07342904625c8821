#include "scenarios/word/picture_in_frame.h"

#include "scenarios/word/picture_through_clipboard.h"
#include "word/application.h"
#include "word/open_sample_document.h"

namespace scenarios {

// Every frame step works on the document's first frame, fetched afresh
// (Frames, then Item 1); the frame that Add returns is only held.
void Button14Click(oleserver::WordApplication& WordApplication1, oleserver::WordDocument& WordDocument1,
                   vcl::Image& Image1) {
    PutPictureOnClipboard(Image1);
    const word::SampleDocument sample = word::OpenSampleDocument(WordApplication1, WordDocument1, "opit.doc");
    word::application(WordApplication1).setVisible(true);

    com::Variant anchorStart = 1;
    com::Variant anchorEnd = 2;
    const word::Range anchor = word::document(WordDocument1).Range(anchorStart, anchorEnd);
    const word::Frame added = word::document(WordDocument1).Frames().Add(anchor);

    // Image1's size in pixels goes as the same number of points; products
    // in integers, then single precision.
    word::document(WordDocument1).Frames().Item(1).setHeight(static_cast<float>(Image1.height()));
    word::document(WordDocument1).Frames().Item(1).setWidth(static_cast<float>(Image1.width()));
    word::document(WordDocument1).Frames().Item(1).Select();
    word::application(WordApplication1).Selection().Paste();

    word::document(WordDocument1).Frames().Item(1).setVerticalPosition(30.0f);
    word::document(WordDocument1).Frames().Item(1).setHorizontalPosition(50.0f);
    word::document(WordDocument1).Frames().Item(1).setHorizontalDistanceFromText(10.0f);
    word::document(WordDocument1).Frames().Item(1).setVerticalDistanceFromText(10.0f);
    word::document(WordDocument1).Frames().Item(1).setHeight(static_cast<float>(Image1.height() * 4));
    word::document(WordDocument1).Frames().Item(1).setWidth(static_cast<float>(Image1.width() * 2));
}

} // namespace scenarios
