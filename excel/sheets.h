#pragma once

#include "automation/typed_object.h"
#include "platform/com/variant.h"

namespace excel {

// A workbook's collection of sheets; its items are plain automation objects
// (see asWorksheet).
class Sheets : public automation::TypedObject {
public:
    using TypedObject::TypedObject;

    com::ComPtr<com::IDispatch> Item(const com::Variant& Index) const;
};

} // namespace excel
