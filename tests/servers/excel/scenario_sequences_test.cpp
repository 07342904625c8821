// The two sequences of calls that the system's Excel buttons make, driven
// in-process: "To Excel" by member names, "From Excel" by typed calls and
// the range members' ids.

#include "automation/call_by_name.h"
#include "excel_test_support.h"
#include "fixtures.h"
#include "platform/com/text.h"

#include <gtest/gtest.h>

namespace {

using namespace excelservertest;
using namespace typelib::excel::constants;

TEST(ExcelSequences, ToExcelByMemberNames) {
    // The application object is kept beside its variant: calls go in through automation, and the
    // results are then read straight from the session behind it, without passing through the
    // members under test.
    auto application = newExcel();
    com::Variant excel = asValue(application);
    // This has to be set before Add, which creates the sheets. It is the reason the workbook below
    // has exactly one.
    automation::put(excel, "SheetsInNewWorkbook", 1);
    com::Variant workbooks = automation::get(excel, "WorkBooks");
    com::Variant workbook = automation::get(workbooks, "Add");
    com::Variant sheet = automation::getIndexed(workbook, "WorkSheets", {1});
    com::Variant cells = automation::get(sheet, "Cells");
    // The alignment applies to the sheet as a whole and must not create cells, which the later
    // count of two stored cells confirms.
    automation::put(cells, "VerticalAlignment", -4108);
    automation::putIndexed(sheet, "Cells", {1, 1}, "XX___1___XX");
    automation::putIndexed(sheet, "Cells", {5, 5}, "XX___1___XX");
    com::Variant allCells = automation::get(sheet, "Cells");
    com::Variant columns = automation::get(allCells, "Columns");
    // The texts must already be in place, since the widths are taken from them. Each has 11
    // characters, so at 7 pixels a character the column needs at least 77 pixels, the bound
    // checked at the end.
    automation::call(columns, "AutoFit");
    EXPECT_FALSE(application->session()->visible()) << "invisible until the last call";
    automation::put(excel, "Visible", true);

    const excelserver::Session& session = *application->session();
    EXPECT_TRUE(session.visible());
    ASSERT_EQ(session.workbooks().size(), 1u);
    const excelserver::Workbook& book = *session.workbooks()[0];
    ASSERT_EQ(book.sheetCount(), 1u);
    const excelserver::Worksheet& written = *book.sheet(0);
    EXPECT_EQ(written.value({1, 1}), excelserver::CellValue::text(u"XX___1___XX"));
    EXPECT_EQ(written.value({5, 5}), excelserver::CellValue::text(u"XX___1___XX"));
    EXPECT_EQ(written.storedCells(), 2u) << "every other cell is empty";
    EXPECT_EQ(written.verticalAlignment(excelserver::CellArea::wholeSheet()), xlCenter);
    // Column 6 lies beyond the last text and columns 2 to 4 lie between the two, so both kinds of
    // empty column are shown to keep the standard width exactly.
    for (int column = 1; column <= 6; ++column) {
        SCOPED_TRACE(column);
        if (column == 1 || column == 5)
            EXPECT_GT(written.columnWidth(column), excelserver::standardColumnWidth);
        else
            EXPECT_EQ(written.columnWidth(column), excelserver::standardColumnWidth);
    }
    // Wide enough for the text in the grid's font (7 pixels a character here).
    EXPECT_GE(excelserver::columnPixels(written.columnWidth(1), 7), 11 * 7);
}

TEST(ExcelSequences, FromExcelByTypedCallsAndRangeIds) {
    auto application = newExcel();
    com::Variant excel = asValue(application);
    const auto& range = xl::range;
    com::Variant missing = com::Variant::missing();

    com::Variant workbooks = get(excel, xl::application, "Workbooks");
    method(workbooks, xl::workbooks, "Open",
           {com::Variant(com::utf16(sample("xl.xls"))), missing, missing, missing, missing, missing, missing,
            missing, missing, missing, missing, missing, missing});
    workbooks = get(excel, xl::application, "Workbooks");
    // The workbook is looked up again by its index, as Open's own result is not used in this
    // sequence.
    com::Variant workbook = get(workbooks, xl::workbooks, "Item", {1});
    com::Variant sheets = get(workbook, xl::workbook, "Worksheets");
    com::Variant sheet = get(sheets, xl::sheets, "Item", {1});
    com::ComPtr<com::IUnknown> typed;
    // The sheet must also answer for the typed worksheet interface, which a caller with early
    // binding asks for before it uses the members.
    ASSERT_EQ(dispatchOf(sheet).QueryInterface(xl::worksheet.iid, typed.putVoid()), com::S_OK);
    com::Variant cells = get(sheet, xl::worksheet, "Cells");

    com::IDispatch& all = dispatchOf(cells);
    com::Variant last = automation::typedMethod(all, 410, {com::Variant(xlCellTypeLastCell), missing});
    // This moves the active cell to the last cell. The next two reads ask the application for
    // ActiveCell, so they depend on it.
    automation::typedMethod(dispatchOf(last), 304);
    com::Variant lastRow = automation::typedGet(dispatchOf(get(excel, xl::application, "ActiveCell")), 257);
    com::Variant lastColumn =
        automation::typedGet(dispatchOf(get(excel, xl::application, "ActiveCell")), 240);
    // Both stay variants because they are passed on unchanged as the arguments that find the
    // corner cell. The fatal checks stop the test before a wrong corner can select another area.
    ASSERT_EQ(lastRow, com::Variant(5));
    ASSERT_EQ(lastColumn, com::Variant(4));
    com::Variant corner =
        automation::typedGet(dispatchOf(get(excel, xl::application, "Cells")), 170, {lastRow, lastColumn});
    com::Variant area = get(excel, xl::application, "Range", {com::Variant(u"A1"), corner});
    com::Variant values = automation::typedGet(dispatchOf(area), 1388);
    // The values are fetched before Quit but examined after it, so the array has to stand on its
    // own without the workbook it came from. In-process, Quit is seen as a request recorded in the
    // session.
    method(excel, xl::application, "Quit");
    EXPECT_TRUE(application->session()->quitRequested());
    // Ties the bare number used above to the member it means, so a change in the type library's
    // ids shows up here.
    EXPECT_EQ(range.idOf("Value2"), 1388);

    ASSERT_TRUE(values.isArray());
    EXPECT_EQ(values.array().bounds(), (std::vector<com::ArrayBound>{{1, 5}, {1, 4}}));
    // The pointer from element() is dereferenced without a check, so it may be used only for
    // positions within the five rows and four columns just compared.
    auto at = [&](int row, int column) { return *values.array().element({row, column}); };
    EXPECT_EQ(at(1, 1), com::Variant(u"Item"));
    EXPECT_EQ(at(2, 2), com::Variant(12.0));
    EXPECT_EQ(at(2, 3), com::Variant(2.5));
    EXPECT_EQ(at(2, 4), com::Variant(37694.0));
    EXPECT_TRUE(at(3, 4).isEmpty());
    EXPECT_TRUE(at(4, 2).isEmpty());
    EXPECT_EQ(at(5, 2), com::Variant(true));
    EXPECT_EQ(at(5, 4), com::Variant(false));
}

} // namespace
