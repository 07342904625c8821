#pragma once

#include "automation/typed_object.h"

#include <cstdint>

namespace word {

// The character formatting of a range or of the selection.
class Font : public automation::TypedObject {
public:
    using TypedObject::TypedObject;

    void setBold(std::int32_t bold) const;
    void setItalic(std::int32_t italic) const;
    void setSize(float points) const;
    void setColor(std::int32_t color) const;
};

} // namespace word
