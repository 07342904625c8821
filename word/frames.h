#pragma once

#include "word/range.h"

#include <cstdint>

namespace word {

// A frame in a document; lengths in points.
class Frame : public automation::TypedObject {
public:
    using TypedObject::TypedObject;

    void setHeight(float points) const;
    void setWidth(float points) const;
    void setVerticalPosition(float points) const;
    void setHorizontalPosition(float points) const;
    void setHorizontalDistanceFromText(float points) const;
    void setVerticalDistanceFromText(float points) const;
    void Select() const;
};

// A document's frames, counted from 1.
class Frames : public automation::TypedObject {
public:
    using TypedObject::TypedObject;

    Frame Add(const Range& Range) const;
    Frame Item(std::int32_t Index) const;
};

} // namespace word
