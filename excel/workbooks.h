#pragma once

#include "excel/workbook.h"

#include <string>

namespace excel {

// Excel's collection of open workbooks.
class Workbooks : public automation::TypedObject {
public:
    using TypedObject::TypedObject;

    // Every argument in Excel's order; `lcid` goes as the call's locale.
    Workbook Open(const std::u16string& Filename, const com::Variant& UpdateLinks,
                  const com::Variant& ReadOnly, const com::Variant& Format, const com::Variant& Password,
                  const com::Variant& WriteResPassword, const com::Variant& IgnoreReadOnlyRecommended,
                  const com::Variant& Origin, const com::Variant& Delimiter, const com::Variant& Editable,
                  const com::Variant& Notify, const com::Variant& Converter, const com::Variant& AddToMru,
                  com::Lcid lcid) const;
    Workbook Item(const com::Variant& Index) const;
};

} // namespace excel
