#pragma once

#include "word/font.h"

#include <string>

namespace word {

// Word's selection.
class Selection : public Object {
public:
    using Object::Object;

    void setText(const std::u16string& text) const;
    word::Font Font() const;
    // Replaces the selection by what the clipboard holds.
    void Paste() const;
};

} // namespace word
