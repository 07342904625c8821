/*
 * Writes page geometry to Word, one property per call, with each member found by name in the type
 * library's description. Values go through unconverted and unchecked.
 */
#include "word/page_setup.h"

#include "platform/typelib/word_library.h"

namespace word {

using automation::memberId;

namespace {
const com::InterfaceInfo& members = typelib::word::pageSetup;
}

// Points run 72 to the inch, so a page 8.5 inches wide is passed as 612.
void PageSetup::setPageWidth(float points) const {
    put(memberId(members, "PageWidth"), points);
}

void PageSetup::setPageHeight(float points) const {
    put(memberId(members, "PageHeight"), points);
}

void PageSetup::setOrientation(std::int32_t orientation) const {
    put(memberId(members, "Orientation"), orientation);
}

void PageSetup::setTopMargin(float points) const {
    put(memberId(members, "TopMargin"), points);
}

void PageSetup::setBottomMargin(float points) const {
    put(memberId(members, "BottomMargin"), points);
}

void PageSetup::setLeftMargin(float points) const {
    put(memberId(members, "LeftMargin"), points);
}

void PageSetup::setRightMargin(float points) const {
    put(memberId(members, "RightMargin"), points);
}

} // namespace word
