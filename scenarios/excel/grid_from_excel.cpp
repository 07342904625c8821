/*
 * Finds the extent of the sheet by activating its last cell and reading back the row and column,
 * then fetches everything from A1 to there as one array. Array and grid share the same indexes
 * from 1, so grid row 0 and column 0 are not written. The order matters: Excel is needed up to the
 * fetch, and the filling works on the local copy alone.
 */
#include "scenarios/excel/grid_from_excel.h"

#include "automation/value_text.h"
#include "excel/application.h"
#include "excel/worksheet.h"
#include "oleserver/omitted_argument.h"
#include "platform/com/text.h"
#include "word/program_folder.h"

namespace scenarios {

void Button15Click(oleserver::ExcelApplication& XLApp, vcl::StringGrid& StringGrid1) {
    const com::Variant& EmptyParam = oleserver::omittedArgument;
    // Application-level calls go through the component's interface, fetched
    // for each call as the component hands it out.
    auto Excel = [&XLApp] { return excel::application(XLApp); };

    // 1.
    const std::u16string fileName = com::utf16(word::ProgramFolder() + "xl.xls");
    // 2.
    XLApp.Connect();
    // 3.
    Excel().Workbooks().Open(fileName, EmptyParam, EmptyParam, EmptyParam, EmptyParam, EmptyParam, EmptyParam,
                             EmptyParam, EmptyParam, EmptyParam, EmptyParam, EmptyParam, EmptyParam, 0);
    // 4.
    const excel::Workbook workbook = Excel().Workbooks().Item(com::Variant(1));
    // 5.
    const excel::Worksheet sheet = excel::asWorksheet(workbook.Worksheets().Item(com::Variant(1)));
    // 6.
    const excel::Range lastCell =
        sheet.Cells().SpecialCells(typelib::excel::constants::xlCellTypeLastCell, EmptyParam);
    // The row and column below are read from the active cell, so this has to come first.
    lastCell.Activate();
    // 7.
    const std::int32_t lastRow = Excel().ActiveCell().Row();
    const std::int32_t lastColumn = Excel().ActiveCell().Column();
    // 8.
    StringGrid1.setGridColumnCount(lastColumn + 1);
    // 9.
    const com::Variant corner = Excel().Cells().Item(com::Variant(lastRow), com::Variant(lastColumn));
    // With the last cell at C5 this reads A1:C5, five rows by three columns. Value2 gives dates
    // and currency as plain numbers.
    com::Variant values = Excel().Range(com::Variant(u"A1"), corner).Value2();
    // 10.
    Excel().Quit();
    XLApp.Disconnect();
    // 11. Row 1 goes in before the first test: Excel's last row is never below 1.
    std::int32_t row = 1;
    do {
        for (std::int32_t column = 1; column <= lastColumn; ++column)
            StringGrid1.setCell(column, row, automation::toText(automation::element(values, row, column)));
        // The count includes row 0, so a last row of 3 raises it to 2, 3 and finally 4.
        StringGrid1.setGridRowCount(row + 1);
        ++row;
    } while (row <= lastRow);
    // 12.
    values = com::Variant();
}

} // namespace scenarios
