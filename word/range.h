#pragma once

#include "word/find.h"
#include "word/font.h"

#include <string>

namespace word {

// A stretch of a document's characters.
class Range : public automation::TypedObject {
public:
    using TypedObject::TypedObject;

    std::u16string Text() const;
    void setText(const std::u16string& text) const;
    word::Find Find() const;
    word::Font Font() const;
    void Select() const;
};

} // namespace word
