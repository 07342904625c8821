/*
 * Starts Excel, builds a one-sheet workbook with two sample texts and shows it at the end, each
 * step a call by member name. Objects are reached from the application down through workbook and
 * sheet.
 */
#include "scenarios/excel/sheet_to_excel.h"

#include "automation/call_by_name.h"
#include "automation/ole_object.h"
#include "platform/com/text.h"
#include "platform/typelib/excel_library.h"

namespace scenarios {

namespace {

using automation::call;
using automation::get;
using automation::getIndexed;
using automation::put;
using automation::putIndexed;
} // namespace

void Button13Click() {
    const char* const text = "XX___1___XX";

    // 1.
    const com::Variant Excel = automation::createOleObject(com::utf16(typelib::excel::applicationProgId));
    // 2.
    put(Excel, "SheetsInNewWorkbook", 1);
    // 3.
    const com::Variant workbooks = get(Excel, "WorkBooks");
    // Add returns the new workbook, which has one sheet because the count was set beforehand.
    const com::Variant workbook = get(workbooks, "Add");
    // 4.
    const com::Variant sheet = getIndexed(workbook, "WorkSheets", {1});
    // 5.
    {
        // The block lets go of the range as soon as it is formatted.
        const com::Variant cells = get(sheet, "Cells");
        put(cells, "VerticalAlignment", typelib::excel::constants::xlCenter);
    }
    // 6.
    putIndexed(sheet, "Cells", {1, 1}, text);
    // Row 5, column 5 is cell E5.
    putIndexed(sheet, "Cells", {5, 5}, text);
    // 7.
    {
        const com::Variant cells = get(sheet, "Cells");
        const com::Variant columns = get(cells, "Columns");
        // Comes after the texts, since the widths are fitted to what the cells hold.
        call(columns, "AutoFit");
    }
    // 8.
    put(Excel, "Visible", true);
}

} // namespace scenarios
