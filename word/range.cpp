/*
 * Reads and writes a range's text and hands out its search and font objects, each fetched from
 * Word anew on every call.
 */
#include "word/range.h"

#include "platform/typelib/word_library.h"

namespace word {

using automation::memberId;

namespace {
const com::InterfaceInfo& members = typelib::word::range;
}

std::u16string Range::Text() const {
    return textOf(get(memberId(members, "Text")));
}

void Range::setText(const std::u16string& text) const {
    put(memberId(members, "Text"), text);
}

Find Range::Find() const {
    // Inside this method the plain name Find means the method itself, so the class needs its
    // namespace.
    return word::Find(objectOf(get(memberId(members, "Find"))));
}

Font Range::Font() const {
    return word::Font(objectOf(get(memberId(members, "Font"))));
}

void Range::Select() const {
    method(memberId(members, "Select"));
}

} // namespace word
