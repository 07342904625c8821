/*
 * Formats one stretch of a document, inserts text after a wider one that ends at the same place,
 * and copies the formatted stretch into an edit field. One step calls by member name, the rest use
 * the typed wrappers.
 */
#include "scenarios/word/text_ranges.h"

#include "automation/call_by_name.h"
#include "platform/com/text.h"
#include "platform/typelib/word_library.h"
#include "word/application.h"
#include "word/open_sample_document.h"

namespace scenarios {

void Button6Click(oleserver::WordApplication& WordApplication1, oleserver::WordDocument& WordDocument1,
                  vcl::Edit& Edit1) {
    const word::SampleDocument sample = word::OpenSampleDocument(WordApplication1, WordDocument1, "opit.doc");
    word::application(WordApplication1).setVisible(true);

    com::Variant a = 15;
    com::Variant b = 35;
    // Taken before a and b are changed; this range object stays at 15 to 35 while the variables
    // are used again.
    const com::Variant markerRange = word::document(WordDocument1).Range(a, b).variant();

    a = 25;
    b = 35;
    word::document(WordDocument1).Range(a, b).Font().setBold(1);
    word::document(WordDocument1).Range(a, b).Font().setSize(14.0f);
    word::document(WordDocument1).Range(a, b).Font().setColor(typelib::word::constants::wdColorRed);

    automation::call(markerRange, "InsertAfter", {"-- INSERTED --"});

    // The insertion went in at position 35, behind this range, so 25 to 35 still holds the same
    // ten characters, without the inserted text.
    const std::u16string text = word::document(WordDocument1).Range(a, b).Text();
    Edit1.setContent(com::utf8(text));
}

} // namespace scenarios
