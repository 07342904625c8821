/*
 * Sets character formatting by putting single properties on Word's font object.
 */
#include "word/font.h"

#include "platform/typelib/word_library.h"

namespace word {

using automation::memberId;

namespace {
const com::InterfaceInfo& members = typelib::word::font;
}

// An integer rather than a bool, as Word's own property is: -1 is on and 0 is off.
void Font::setBold(std::int32_t bold) const {
    put(memberId(members, "Bold"), bold);
}

void Font::setItalic(std::int32_t italic) const {
    put(memberId(members, "Italic"), italic);
}

void Font::setSize(float points) const {
    put(memberId(members, "Size"), points);
}

// Red is in the lowest byte: 0x0000FF is red and 0xFF0000 is blue.
void Font::setColor(std::int32_t color) const {
    put(memberId(members, "Color"), color);
}

} // namespace word
