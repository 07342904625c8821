// How each Excel scenario fails, case by case, against the recording Excel:
// the message the person reads, what the grid keeps, and whether XLApp is
// left connected.

#include "excel_scenario_fixture.h"
#include "expected_calls.h"
#include "platform/com/hresult.h"
#include "platform/com/registry.h"
#include "platform/com/text.h"
#include "platform/typelib/excel_library.h"
#include "scenarios/excel/grid_from_excel.h"
#include "scenarios/excel/sheet_to_excel.h"

namespace scenariostest {
namespace {

using FailureTest = RecordingExcelTest;
using excelserver::CellValue;

// Each value tells its place: row 1 with 3 columns gives 11, 12 and 13, so a value that lands in
// the wrong cell shows up.
std::vector<CellEntry> rowOfNumbers(int row, int columns) {
    std::vector<CellEntry> cells;
    for (int column = 1; column <= columns; ++column)
        cells.push_back({row, column, CellValue::number(row * 10 + column)});
    return cells;
}

std::vector<CellEntry> join(std::vector<CellEntry> cells, const std::vector<CellEntry>& more) {
    cells.insert(cells.end(), more.begin(), more.end());
    return cells;
}

// A failure of "From Excel" with the workbook it meets.
struct GridFailure {
    const char* label;
    std::vector<CellEntry> cells;
    bool secondSheetActive;
    std::string message; // the whole message, or its start when `prefixOnly`
    bool prefixOnly;
    bool connectedAfter; // XLApp still holds Excel
    int columnsAfter;    // the grid's column count afterwards
    int rowsAfter;
    // The cells (column, row) written, with their text.
    std::vector<std::tuple<int, int, std::string>> written;
};

// The journal runs on through all cases, while grid, connection and workbook are set anew for
// each. The expected sizes show the order of work: the column count is set first, and the row
// count follows each finished row. An error in row 2 of three columns therefore leaves 3 + 1 = 4
// columns and 1 + 1 = 2 rows, while one in the first row leaves the 3 rows from before.
TEST_F(FailureTest, GridFromExcelStopsAtTheFailingStepAndKeepsWhatWasDone) {
    const std::string convert = "Could not convert variant of type (Error) into type (String)";
    const CellValue notAvailable = CellValue::error(excelserver::CellError::NotAvailable);
    // Value2 of a single cell is a plain value and not an array, which ends in "Invalid argument".
    // By then the column count is already 1 + 1 = 2. An empty sheet has its last cell at A1 and
    // ends the same way.
    const std::vector<GridFailure> cases = {
        {"a used area of one cell",
         {{1, 1, CellValue::text(u"alone")}},
         false,
         "Invalid argument",
         false,
         false,
         2,
         3,
         {}},
        {"an empty first worksheet", {}, false, "Invalid argument", false, false, 2, 3, {}},
        {"an error value in the second row",
         join(rowOfNumbers(1, 3),
              {{2, 1, CellValue::number(21)}, {2, 2, notAvailable}, {2, 3, CellValue::number(23)}}),
         false,
         convert,
         false,
         false,
         4,
         2,
         {{1, 1, "11"}, {2, 1, "12"}, {3, 1, "13"}, {1, 2, "21"}}},
        {"an error value in the first row",
         {{1, 1, CellValue::text(u"x")}, {1, 2, CellValue::error(excelserver::CellError::DivisionByZero)}},
         false,
         convert,
         false,
         false,
         3,
         3,
         {{1, 1, "x"}}},
        {"a first worksheet that is not the active one",
         rowOfNumbers(1, 3),
         true,
         "Range.Activate cannot activate",
         true,
         true,
         5,
         3,
         {}},
    };
    for (const auto& failure : cases) {
        SCOPED_TRACE(failure.label);
        // The case before may have left XLApp connected, and a click would then go on using that
        // Excel.
        XLApp.Disconnect();
        vcl::StringGrid& grid = *controls->StringGrid1;
        // The size is set before the marks, because an earlier case may have shrunk the grid and
        // markCells reaches only cells within the current counts.
        grid.setGridColumnCount(5);
        grid.setGridRowCount(3);
        markCells(grid);
        useWorkbook(failure.cells, failure.secondSheetActive);

        const std::string message = errorOf([&] { scenarios::Button15Click(XLApp, grid); });

        if (failure.prefixOnly)
            EXPECT_EQ(message.substr(0, failure.message.size()), failure.message) << message;
        else
            EXPECT_EQ(message, failure.message);
        EXPECT_EQ(XLApp.isConnected(), failure.connectedAfter);
        EXPECT_EQ(grid.gridColumnCount(), failure.columnsAfter);
        EXPECT_EQ(grid.gridRowCount(), failure.rowsAfter);
        // Quit is sent once the values are fetched, before they are converted to text. A
        // conversion error thus comes when Excel is already let go of, whereas a failed Activate
        // is itself the last entry and leaves XLApp connected.
        const bool quit = state->journal.back() == "_Application.Quit method()";
        EXPECT_EQ(quit, !failure.connectedAfter) << "Excel is told to quit only when it was let go of";
        for (int row = 0; row < grid.gridRowCount(); ++row)
            for (int column = 0; column < grid.gridColumnCount(); ++column) {
                // The expectation starts as the mark from before the click, fixed cells included,
                // and an entry in written replaces it. A cell the scenario should have left alone
                // is checked this way too.
                std::string expected = column < 5 ? "m" + std::to_string(column) + std::to_string(row) : "";
                for (const auto& [writtenColumn, writtenRow, text] : failure.written)
                    if (writtenColumn == column && writtenRow == row)
                        expected = text;
                EXPECT_EQ(grid.cell(column, row), expected) << "column " << column << ", row " << row;
            }
    }
}

TEST_F(FailureTest, AMissingWorkbookLeavesTheGridAsItWasAndXLAppConnected) {
    // The recording Excel opens this file in place of the path it is given, so the journal shows
    // xl.xls in the program's folder while the message names missing.xls.
    state->workbookFile = runtime.folder() / "missing.xls";
    vcl::StringGrid& grid = *controls->StringGrid1;
    markCells(grid);
    const GridCells before = cellsOf(grid);

    const std::string message = errorOf([&] { scenarios::Button15Click(XLApp, grid); });

    EXPECT_NE(message.find("missing.xls"), std::string::npos) << "Excel names the file: " << message;
    EXPECT_NE(message.back(), '.') << "trailing full stops are dropped";
    // The calls stop at Open and no Quit follows, which fits the component still being connected
    // below.
    EXPECT_EQ(state->journal, openCalls(testProgramFolder() + "xl.xls"));
    EXPECT_EQ(cellsOf(grid), before);
    EXPECT_TRUE(XLApp.isConnected());

    // The next click uses the Excel that stayed connected.
    state->workbookFile = std::filesystem::path(QUENLOW_SAMPLES) / "xl.xls";
    EXPECT_EQ(errorOf([&] { scenarios::Button15Click(XLApp, grid); }), "");
    // Still one application object: the second click did not create another Excel.
    EXPECT_EQ(applications().size(), 1u);
    EXPECT_EQ(grid.cell(1, 1), "Item");
}

TEST_F(FailureTest, ExcelThatCannotStartFailsConnectWithTheSystemsMessage) {
    // With the in-process factory gone, creation goes to the registered local server, whose
    // program does not exist. Once the class is unregistered as well, the second click fails with
    // a different message, that of a class not registered.
    revokeExcel();
    ASSERT_EQ(com::registerLocalServer(u"Excel.Application.10", typelib::excel::applicationClass,
                                       runtime.folder() / "no-such-excel"),
              com::S_OK);
    vcl::StringGrid& grid = *controls->StringGrid1;
    markCells(grid);
    const GridCells before = cellsOf(grid);

    EXPECT_EQ(errorOf([&] { scenarios::Button15Click(XLApp, grid); }),
              com::systemMessage(com::ERROR_FILE_NOT_FOUND_HR));
    EXPECT_FALSE(XLApp.isConnected());
    EXPECT_EQ(cellsOf(grid), before);

    ASSERT_EQ(com::unregisterClass(typelib::excel::applicationClass), com::S_OK);
    EXPECT_EQ(errorOf([&] { scenarios::Button15Click(XLApp, grid); }),
              com::systemMessage(com::REGDB_E_CLASSNOTREG));
    EXPECT_EQ(cellsOf(grid), before);
}

TEST_F(FailureTest, ExcelRefusingApplicationFailsWithInterfaceNotSupported) {
    state->refuseApplicationInterface = true;
    vcl::StringGrid& grid = *controls->StringGrid1;
    markCells(grid);
    const GridCells before = cellsOf(grid);

    EXPECT_EQ(errorOf([&] { scenarios::Button15Click(XLApp, grid); }), "Interface not supported");
    EXPECT_FALSE(XLApp.isConnected());
    EXPECT_TRUE(state->journal.empty());
    // The component subscribes to the events before the refusal stops it, so the failed connect
    // has to undo the subscription; otherwise Excel would keep a reference to it.
    EXPECT_EQ(state->subscriptions, (Calls{"Advise AppEvents", "Unadvise AppEvents"}));
    EXPECT_EQ(cellsOf(grid), before);
}

// The in-process factory is still registered but is not reached: To Excel starts from a class
// name, and looking that up in the registry fails before any object is made.
TEST_F(FailureTest, SheetToExcelWithoutTheClassRegisteredFailsWithInvalidClassString) {
    ASSERT_EQ(com::unregisterClass(typelib::excel::applicationClass), com::S_OK);
    EXPECT_EQ(errorOf([] { scenarios::Button13Click(); }), "Invalid class string");
    EXPECT_TRUE(state->journal.empty());
    EXPECT_TRUE(applications().empty());
}

} // namespace
} // namespace scenariostest
