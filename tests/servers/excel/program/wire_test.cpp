// The two Excel buttons' sequences through the wire on new quenlow-excel
// processes, read back through automation.

#include "automation/call_by_name.h"
#include "automation/error.h"
#include "automation/typed_call.h"
#include "excel_process_fixture.h"
#include "platform/com/text.h"
#include "platform/typelib/excel_library.h"

#include <string>

namespace excelprogramtest {
namespace {

namespace lib = typelib::excel;
using WireTest = ExcelProcessTest;

// Widths are compared with EXPECT_EQ, so this has to be the very double that ColumnWidth returns
// for a column that was never sized.
constexpr double standardWidth = 8.43;

// The steps up to Visible go by member name, as a script would make them, while the checks after
// it use typed calls, so both ways of calling must agree on one workbook.
TEST_F(WireTest, SheetToExcelByNameLeavesAVisibleOneSheetWorkbookThatOutlivesItsClient) {
    auto created = newExcel();
    ASSERT_TRUE(created);
    // The count is asserted first because the next line dereferences begin(), which needs a
    // non-empty set.
    ASSERT_EQ(registeredPids().size(), 1u);
    const int pid = *registeredPids().begin();
    // Counted once Excel is visible: its desktop connections are open then.
    int sockets = 0;
    {
        const com::Variant excel(created);
        // The variant now holds the application. Clearing created leaves only the variables of
        // this block holding references, so the closing brace releases them all; a reference left
        // here would keep the client connected and the later wait for fewer sockets would time
        // out.
        created = nullptr;
        automation::put(excel, "SheetsInNewWorkbook", 1);
        const com::Variant workbooks = automation::get(excel, "WorkBooks");
        const com::Variant workbook = automation::get(workbooks, "Add");
        const com::Variant sheet = automation::getIndexed(workbook, "WorkSheets", {1});
        automation::put(automation::get(sheet, "Cells"), "VerticalAlignment", -4108);
        automation::putIndexed(sheet, "Cells", {1, 1}, "XX___1___XX");
        automation::putIndexed(sheet, "Cells", {5, 5}, "XX___1___XX");
        // AutoFit has to follow the two texts, since it sizes columns by what they hold at that
        // moment: A and E grow, and the empty columns keep their width.
        automation::call(automation::get(automation::get(sheet, "Cells"), "Columns"), "AutoFit");
        EXPECT_FALSE(xl::get(excel, lib::application, "Visible").boolean())
            << "invisible until the last call";
        automation::put(excel, "Visible", true);
        // This is the baseline for waitForFewerSockets. It is read while the block's references
        // still exist, so that a later, smaller count shows that the client's connections have
        // closed.
        sockets = socketCount(pid);

        EXPECT_TRUE(xl::get(excel, lib::application, "Visible").boolean());
        EXPECT_EQ(xl::get(xl::get(excel, lib::application, "Workbooks"), lib::workbooks, "Count").i4(), 1);
        EXPECT_EQ(xl::get(xl::get(workbook, lib::workbook, "Worksheets"), lib::sheets, "Count").i4(), 1);
        // The used range spans the two written corners, A1 and E5. Aligning every cell of the
        // sheet must not enlarge it.
        EXPECT_EQ(xl::get(xl::get(sheet, lib::worksheet, "UsedRange"), lib::range, "Address").string(),
                  u"$A$1:$E$5");
        const com::Variant values =
            xl::get(xl::get(sheet, lib::worksheet, "Range", {com::Variant(u"A1:E5")}), lib::range, "Value2");
        for (std::int32_t row = 1; row <= 5; ++row)
            for (std::int32_t column = 1; column <= 5; ++column) {
                // element() gives a pointer that may be null, and positions count from 1 in both
                // dimensions. The fatal assertion comes before the value is dereferenced.
                const com::Variant* value = values.array().element({row, column});
                ASSERT_NE(value, nullptr);
                if ((row == 1 && column == 1) || (row == 5 && column == 5))
                    EXPECT_EQ(value->string(), u"XX___1___XX");
                else
                    EXPECT_TRUE(value->isEmpty()) << "row " << row << ", column " << column;
            }
        EXPECT_EQ(xl::get(xl::get(sheet, lib::worksheet, "Cells"), lib::range, "VerticalAlignment").i4(),
                  lib::constants::xlCenter)
            << "every cell of the sheet";
        // One cell stands for each column tested: A and E hold text, B and D are empty columns
        // inside the used range, and F lies just outside it.
        for (const char16_t* cell : {u"A1", u"B1", u"D1", u"E1", u"F1"}) {
            const double width = xl::get(xl::get(sheet, lib::worksheet, "Range", {com::Variant(cell)}),
                                         lib::range, "ColumnWidth")
                                     .r8();
            // One side is made a std::u16string so that the characters are compared; two bare
            // char16_t pointers would be compared by address.
            const bool widened = cell == std::u16string(u"A1") || cell == std::u16string(u"E1");
            if (widened)
                EXPECT_GT(width, standardWidth) << com::utf8(cell);
            else
                EXPECT_EQ(width, standardWidth) << com::utf8(cell);
        }
    }
    // Every reference is gone: a visible Excel is the person's, and stays.
    ASSERT_TRUE(waitForFewerSockets(pid, sockets, 20000));
    // This reference comes from the running-object table and not from the earlier client. It is
    // fetched only after the old connections have closed, so finding Excel here shows that it
    // survived without one.
    auto running = runningExcel();
    ASSERT_TRUE(running) << "the visible Excel ended with its client";
    EXPECT_TRUE(xl::get(com::Variant(running), lib::application, "Visible").boolean());
    EXPECT_TRUE(isRunning(pid));

    // Its workbook was never saved and a person can see it: Quit is
    // answered, and Excel stays to ask the person about it.
    xl::method(com::Variant(running), lib::application, "Quit");
    // Here running out the full second is the expected result. The process must still be there
    // when the wait ends, although Quit itself has returned.
    EXPECT_FALSE(waitForExit(pid, 1000)) << "Excel ended without asking about the unsaved workbook";
    EXPECT_TRUE(runningExcel()) << "it left the running-object table while it asks";
}

TEST_F(WireTest, GridFromExcelGetsTheValuesInOneCallAndAfterQuitTheProcessIsGone) {
    auto created = newExcel();
    ASSERT_TRUE(created);
    const int pid = *registeredPids().begin();
    // Both created and this variant hold references until the test ends. The exit checked below
    // must therefore come from Quit, not from the release of the last reference.
    const com::Variant excel(created);
    const com::Variant missing = com::Variant::missing();
    const std::u16string path = com::utf16(std::string(QUENLOW_SAMPLES) + "/xl.xls");

    // Open is called with its full list of thirteen arguments: the path, then twelve that are
    // marked as missing and not simply left out.
    xl::method(xl::get(excel, lib::application, "Workbooks"), lib::workbooks, "Open",
               {com::Variant(path), missing, missing, missing, missing, missing, missing, missing, missing,
                missing, missing, missing, missing});
    const com::Variant workbook =
        xl::get(xl::get(excel, lib::application, "Workbooks"), lib::workbooks, "Item", {com::Variant(1)});
    const com::Variant sheet =
        xl::get(xl::get(workbook, lib::workbook, "Worksheets"), lib::sheets, "Item", {com::Variant(1)});
    com::ComPtr<com::IDispatch> worksheet;
    // Asking for the worksheet's own interface id checks that the proxy can hand out the typed
    // interface across processes, not just IDispatch.
    ASSERT_EQ(sheet.dispatch()->QueryInterface(lib::worksheet.iid, worksheet.putVoid()), com::S_OK);
    const com::Variant cells = xl::get(sheet, lib::worksheet, "Cells");
    const com::Variant lastCell = automation::typedMethod(
        *cells.dispatch(), 410, {com::Variant(lib::constants::xlCellTypeLastCell), missing});
    // The row and column below are read from ActiveCell, not from lastCell, so this call has to
    // come first and move the active cell there.
    automation::typedMethod(*lastCell.dispatch(), 304);
    const std::int32_t lastRow =
        automation::typedGet(*xl::get(excel, lib::application, "ActiveCell").dispatch(), 257).i4();
    const std::int32_t lastColumn =
        automation::typedGet(*xl::get(excel, lib::application, "ActiveCell").dispatch(), 240).i4();
    EXPECT_EQ(lastRow, 5);
    EXPECT_EQ(lastColumn, 4);
    // With row 5 and column 4 the corner is D5, so the area below is A1:D5, which is twenty cells
    // fetched by a single call.
    const com::Variant corner = automation::typedGet(*xl::get(excel, lib::application, "Cells").dispatch(),
                                                     170, {com::Variant(lastRow), com::Variant(lastColumn)});
    const com::Variant area = xl::get(excel, lib::application, "Range", {com::Variant(u"A1"), corner});

    const com::Variant values = automation::typedGet(*area.dispatch(), 1388);

    ASSERT_TRUE(values.isArray());
    const com::SafeArray& array = values.array();
    ASSERT_EQ(array.bounds().size(), 2u);
    // Dimension 0 holds the rows and dimension 1 the columns, both counted from 1, so element()
    // can be given sheet positions unchanged for an area that starts at A1.
    EXPECT_EQ(array.lowerBound(0), 1);
    EXPECT_EQ(array.upperBound(0), 5);
    EXPECT_EQ(array.lowerBound(1), 1);
    EXPECT_EQ(array.upperBound(1), 4);
    struct Expected {
        std::int32_t row, column;
        com::VarType kind;
    };
    // Numbers and the date arrive as R8, a cell without a value as Empty rather than zero or an
    // empty string, and a logical value as Bool.
    for (const Expected& cell : {Expected{1, 1, com::VarType::BStr}, Expected{2, 2, com::VarType::R8},
                                 Expected{2, 3, com::VarType::R8}, Expected{2, 4, com::VarType::R8},
                                 Expected{3, 4, com::VarType::Empty}, Expected{5, 2, com::VarType::Bool}}) {
        SCOPED_TRACE(std::to_string(cell.row) + "," + std::to_string(cell.column));
        ASSERT_NE(array.element({cell.row, cell.column}), nullptr);
        EXPECT_EQ(array.element({cell.row, cell.column})->type(), cell.kind);
    }
    EXPECT_EQ(array.element({2, 3})->r8(), 2.5);
    EXPECT_EQ(array.element({2, 4})->r8(), 37694) << "a date as its plain number";

    // No person has seen this Excel: its unsaved changes go without a question.
    automation::put(xl::get(excel, lib::application, "Range", {com::Variant(u"A1")}), "Value2", 999);
    // This shows that the edit did mark the workbook as changed. Without it, a quick exit after
    // Quit would say nothing about how unsaved work is treated.
    EXPECT_FALSE(xl::get(workbook, lib::workbook, "Saved").boolean());
    xl::method(excel, lib::application, "Quit");
    EXPECT_TRUE(waitForExit(pid, 10000)) << "Quit ends the process once it has answered";
    // The outcome of a call on the dead process is turned into text: the system's message when it
    // throws, or "answered" when it succeeds. Since "answered" matches neither accepted message, a
    // call that still works fails the test, and the text is printed either way.
    const std::string later = [&] {
        try {
            xl::get(excel, lib::application, "Visible");
        } catch (const automation::Error& error) {
            return std::string(com::systemMessage(error.code()));
        }
        return std::string("answered");
    }();
    EXPECT_TRUE(later == com::systemMessage(com::RPC_S_SERVER_UNAVAILABLE) ||
                later == com::systemMessage(com::RPC_E_DISCONNECTED))
        << later;
    EXPECT_FALSE(runningExcel()) << "its running-object registration went with it";
}

TEST_F(WireTest, EveryNewApplicationObjectIsAProcessOfItsOwn) {
    // Both objects are created before either quits, so the second request has a running Excel it
    // could have joined. Two registered process ids show that it did not.
    auto first = newExcel();
    auto second = newExcel();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(registeredPids().size(), 2u);
    xl::method(com::Variant(first), lib::application, "Quit");
    // The second one still answers.
    EXPECT_FALSE(xl::get(com::Variant(second), lib::application, "Visible").boolean());
}

TEST_F(WireTest, NamesAreFoundWithoutRegardToCaseAndEveryPropertyAnswersAGetAndAMethodCall) {
    const com::Variant excel(newExcel());
    const com::Variant workbook = automation::callWithResult(automation::get(excel, "WORKBOOKS"), "add");
    for (automation::CallKind kind :
         {automation::CallKind::Get, automation::CallKind::Call, automation::CallKind::MethodOrGet}) {
        // The result variable is new for each call kind, so a value left by the previous kind
        // cannot make a later one pass.
        com::Variant sheets;
        automation::invoke(workbook, "worksheets", kind, {}, &sheets);
        // SheetsInNewWorkbook is not set in this test, so the new workbook has three sheets and
        // not the single one of the first test.
        EXPECT_EQ(automation::get(sheets, "COUNT").i4(), 3);
        com::Variant cell;
        // The indices are row first, then column: 2 and 3 name the cell in row 2 of column C,
        // hence $C$2.
        const automation::Argument indices[] = {2, 3};
        automation::invoke(automation::getIndexed(workbook, "WorkSheets", {1}), "cells", kind, indices,
                           &cell);
        EXPECT_EQ(automation::get(cell, "Address").string(), u"$C$2");
    }
}

} // namespace
} // namespace excelprogramtest
