#pragma once

#include "word/font.h"

#include <string>

namespace word {

// Word's selection.
class Selection : public automation::TypedObject {
public:
    using TypedObject::TypedObject;

    void setText(const std::u16string& text) const;
    word::Font Font() const;
    // Replaces the selection by what the clipboard holds.
    void Paste() const;
};

} // namespace word
