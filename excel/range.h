#pragma once

#include "automation/typed_object.h"
#include "platform/com/variant.h"

#include <cstdint>

namespace excel {

// A cell or block of cells, a dispatch interface.
class Range : public automation::TypedObject {
public:
    using TypedObject::TypedObject;

    Range SpecialCells(std::int32_t Type, const com::Variant& Value) const;
    com::Variant Activate() const;
    std::int32_t Row() const;
    std::int32_t Column() const;
    com::Variant Item(const com::Variant& RowIndex, const com::Variant& ColumnIndex) const;
    com::Variant Value2() const;
};

} // namespace excel
