#pragma once

#include "oleserver/word_application.h"
#include "oleserver/word_document.h"
#include "platform/com/variant.h"

namespace scenarios {

// Where ScanForWord last found "Picture": two integer values, or two empty
// values when it found none.
struct FoundBounds {
    com::Variant start;
    com::Variant end;
};

// Asks Word for the text of every seven-character range of WordDocument1's
// document, one per character position, and keeps the last that reads
// "Picture" exactly. The whole document's text is read once, for its length.
FoundBounds ScanForWord(oleserver::WordDocument& WordDocument1);

// "Search and select word "Picture"": selects the last "Picture" of
// "opit.doc".
void Button7Click(oleserver::WordApplication& WordApplication1, oleserver::WordDocument& WordDocument1);

} // namespace scenarios
