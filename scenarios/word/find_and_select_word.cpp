/*
 * Finds a fixed word by sliding a window of its length over the document, one call to Word per
 * position, and selects the range it found. ScanForWord reads without changing the selection;
 * Button7Click opens the document before it and selects after it.
 */
#include "scenarios/word/find_and_select_word.h"

#include "oleserver/omitted_argument.h"
#include "word/application.h"
#include "word/open_sample_document.h"

#include <cstdint>
#include <string_view>

namespace scenarios {

FoundBounds ScanForWord(oleserver::WordDocument& WordDocument1) {
    constexpr std::u16string_view searchWord = u"Picture";
    FoundBounds found;

    // Kept signed so that a text shorter than 8 makes length - 8 negative and the loop does not
    // run. A length of 10 gives the windows 0-7, 1-8 and 2-9.
    const std::int32_t length =
        static_cast<std::int32_t>(word::document(WordDocument1)
                                      .Range(oleserver::omittedArgument, oleserver::omittedArgument)
                                      .Text()
                                      .size());
    // Windows 0-7 up to (L-8)-(L-1): the text's last character is never in one.
    for (std::int32_t i = 0; i <= length - 8; ++i) {
        com::Variant windowStart = i;
        com::Variant windowEnd = i + 7;
        const std::u16string text = word::document(WordDocument1).Range(windowStart, windowEnd).Text();
        if (text == searchWord) {
            // The loop goes on after a match, so a later one overwrites these bounds.
            found.start = i;
            found.end = i + 7;
        }
    }
    return found;
}

void Button7Click(oleserver::WordApplication& WordApplication1, oleserver::WordDocument& WordDocument1) {
    const word::SampleDocument sample = word::OpenSampleDocument(WordApplication1, WordDocument1, "opit.doc");
    word::application(WordApplication1).setVisible(true);

    FoundBounds found = ScanForWord(WordDocument1);
    word::document(WordDocument1).Range(found.start, found.end).Select();
}

} // namespace scenarios
