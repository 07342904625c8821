/*
 * Acts on whatever Word has selected at the time of the call: property writes for text, a method
 * call for pasting.
 */
#include "word/selection.h"

#include "platform/typelib/word_library.h"

namespace word {

using automation::memberId;

namespace {
const com::InterfaceInfo& members = typelib::word::selection;
}

void Selection::setText(const std::u16string& text) const {
    put(memberId(members, "Text"), text);
}

Font Selection::Font() const {
    return word::Font(objectOf(get(memberId(members, "Font"))));
}

void Selection::Paste() const {
    method(memberId(members, "Paste"));
}

} // namespace word
