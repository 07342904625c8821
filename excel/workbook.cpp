/*
 * Reads the workbook's Worksheets property and wraps the returned automation object as a Sheets
 * collection.
 */
#include "excel/workbook.h"

#include "platform/typelib/excel_library.h"

namespace excel {

namespace {
using automation::memberId;
const com::InterfaceInfo& members = typelib::excel::workbook;
} // namespace

Sheets Workbook::Worksheets() const {
    return Sheets(objectOf(get(memberId(members, "Worksheets"))));
}

} // namespace excel
