/*
 * Reads a worksheet's cells as a Range, and turns a plain sheet object into a typed Worksheet by
 * asking it for the worksheet interface.
 */
#include "excel/worksheet.h"

#include "automation/error.h"
#include "platform/typelib/excel_library.h"

namespace excel {

namespace {
using automation::memberId;
const com::InterfaceInfo& members = typelib::excel::worksheet;
} // namespace

Range Worksheet::Cells() const {
    return Range(objectOf(get(memberId(members, "Cells"))));
}

Worksheet asWorksheet(const com::ComPtr<com::IDispatch>& sheet) {
    com::ComPtr<com::IDispatch> worksheet;
    // A null sheet is tested first and gives the same error as a refusal.
    if (!sheet || com::failed(sheet->QueryInterface(members.iid, worksheet.putVoid())) || !worksheet)
        throw automation::Error("Interface not supported", com::E_NOINTERFACE);
    return Worksheet(std::move(worksheet));
}

} // namespace excel
