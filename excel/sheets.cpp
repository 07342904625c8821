/*
 * Fetches one sheet as a plain automation object, which asWorksheet must query before worksheet
 * members can be called.
 */
#include "excel/sheets.h"

#include "platform/typelib/excel_library.h"

namespace excel {

namespace {
using automation::memberId;
const com::InterfaceInfo& members = typelib::excel::sheets;
} // namespace

com::ComPtr<com::IDispatch> Sheets::Item(const com::Variant& Index) const {
    return objectOf(get(memberId(members, "Item"), {Index}));
}

} // namespace excel
