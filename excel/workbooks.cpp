/*
 * Opens a workbook or fetches an open one; both paths find the member id by name in the type
 * library table and wrap the returned object as a Workbook.
 */
#include "excel/workbooks.h"

#include "platform/typelib/excel_library.h"

namespace excel {

namespace {
using automation::memberId;
const com::InterfaceInfo& members = typelib::excel::workbooks;
} // namespace

Workbook Workbooks::Open(const std::u16string& Filename, const com::Variant& UpdateLinks,
                         const com::Variant& ReadOnly, const com::Variant& Format,
                         const com::Variant& Password, const com::Variant& WriteResPassword,
                         const com::Variant& IgnoreReadOnlyRecommended, const com::Variant& Origin,
                         const com::Variant& Delimiter, const com::Variant& Editable,
                         const com::Variant& Notify, const com::Variant& Converter,
                         const com::Variant& AddToMru, com::Lcid lcid) const {
    // The list is positional, so its order must stay as it is, and an argument to leave out still
    // needs its place, filled with the missing value. The locale travels beside the list, not in
    // it.
    return Workbook(
        objectOf(invoke(memberId(members, "Open"), com::DISPATCH_METHOD,
                        {com::Variant(Filename), UpdateLinks, ReadOnly, Format, Password, WriteResPassword,
                         IgnoreReadOnlyRecommended, Origin, Delimiter, Editable, Notify, Converter, AddToMru},
                        lcid)));
}

Workbook Workbooks::Item(const com::Variant& Index) const {
    return Workbook(objectOf(get(memberId(members, "Item"), {Index})));
}

} // namespace excel
