// Each Excel scenario against the recording Excel, compared with the calls
// its Part lists (expected_calls.h), and the grid it leaves.

#include "excel_scenario_fixture.h"
#include "expected_calls.h"
#include "scenarios/excel/grid_from_excel.h"
#include "scenarios/excel/sheet_to_excel.h"

#include <QObject>

namespace scenariostest {
namespace {

using CallOrderTest = RecordingExcelTest;
using excelserver::CellValue;

CellValue number(double value) {
    return CellValue::number(value);
}
CellValue text(const char16_t* value) {
    return CellValue::text(value);
}

// A sheet of `rows` x `columns` numbers: row * 10 + column.
std::vector<CellEntry> numbers(int rows, int columns) {
    std::vector<CellEntry> cells;
    // The value tells its place: row 2, column 3 holds 23. This stays unambiguous up to nine
    // columns.
    for (int row = 1; row <= rows; ++row)
        for (int column = 1; column <= columns; ++column)
            cells.push_back({row, column, number(row * 10 + column)});
    return cells;
}

// Whether the grid still holds every cell of `before` as it was.
bool holdsCells(const vcl::StringGrid& grid, const GridCells& before) {
    // Rows come first in before, while cell() takes the column first. Only the cells in before are
    // compared, so a grid that has merely grown still counts as unchanged.
    for (std::size_t row = 0; row < before.size(); ++row)
        for (std::size_t column = 0; column < before[row].size(); ++column)
            if (grid.cell(static_cast<int>(column), static_cast<int>(row)) != before[row][column])
                return false;
    return true;
}

TEST_F(CallOrderTest, SheetToExcelMakesItsCallsByNameOnANewExcelEachClick) {
    // The marks make any write to the grid visible in the comparison at the end.
    markCells(*controls->StringGrid1);
    const GridCells before = cellsOf(*controls->StringGrid1);

    scenarios::Button13Click();
    EXPECT_EQ(state->journal, sheetToExcelCalls());
    ASSERT_EQ(applications().size(), 1u);
    EXPECT_TRUE(state->subscriptions.empty()) << "no component is involved";

    scenarios::Button13Click();
    // The journal is not cleared between the clicks, so it must now hold the same list twice.
    Calls twice = sheetToExcelCalls();
    append(twice, sheetToExcelCalls());
    EXPECT_EQ(state->journal, twice);
    ASSERT_EQ(applications().size(), 2u) << "each click makes its own Excel";

    for (const auto& application : applications()) {
        const excelserver::Session& session = *application->session();
        EXPECT_TRUE(session.visible());
        ASSERT_EQ(session.workbooks().size(), 1u);
        ASSERT_EQ(session.workbooks()[0]->sheetCount(), 1u);
        const excelserver::Worksheet& sheet = *session.workbooks()[0]->sheet(0);
        // The first and last corner of the 5 x 5 block stand for the cells written.
        EXPECT_EQ(sheet.value({1, 1}), text(u"XX___1___XX"));
        EXPECT_EQ(sheet.value({5, 5}), text(u"XX___1___XX"));
    }
    // This scenario gets no component passed in, and the shared XLApp must stay unconnected.
    EXPECT_FALSE(XLApp.isConnected());
    EXPECT_EQ(cellsOf(*controls->StringGrid1), before) << "the window is not touched";
}

TEST_F(CallOrderTest, GridFromExcelReadsTheSampleInOneCallThenQuitsAndFillsTheGrid) {
    // The recording Excel is given the sample file here, while the path expected in its journal
    // below is the one in the program folder.
    state->workbookFile = std::filesystem::path(QUENLOW_SAMPLES) / "xl.xls";
    markCells(*controls->StringGrid1);

    scenarios::Button15Click(XLApp, *controls->StringGrid1);

    Calls expected = openCalls(testProgramFolder() + "xl.xls");
    append(expected, lastCellCalls("$D$5"));
    // The whole area of 5 rows and 4 columns is read as one range, not cell by cell.
    append(expected, valueCalls("$D$5", 5, 4, "$A$1:$D$5"));
    EXPECT_EQ(state->journal, expected);
    EXPECT_EQ(state->subscriptions, (Calls{"Advise AppEvents", "Unadvise AppEvents"}));
    EXPECT_FALSE(XLApp.isConnected());

    ASSERT_EQ(applications().size(), 1u);
    const excelserver::Session& session = *applications()[0]->session();
    EXPECT_TRUE(session.quitRequested());
    EXPECT_EQ(session.workbooks().size(), 1u) << "the workbook is neither saved nor closed";

    // Listed row by row. A mark is "m", the column and the row, so "m30" is column 3 of the fixed
    // row. "m01" survives because the first shrink keeps rows 0 and 1; the fixed cells of later
    // rows went with their rows and come back empty.
    const GridCells expectedCells = {
        {"m00", "m10", "m20", "m30", "m40"},  {"m01", "Item", "Count", "Price", "Delivered"},
        {"", "Apples", "12", "2.5", "37694"}, {"", "Pears", "7", "1.25", ""},
        {"", "Plums", "", "0.5", "37712"},    {"", "Checked", "True", "", "False"},
    };
    EXPECT_EQ(cellsOf(*controls->StringGrid1), expectedCells)
        << "the fixed row and column are never written; the rows the first shrink left go";
}

TEST_F(CallOrderTest, GridFromExcelSetsColumnsFirstAndTouchesTheGridOnlyAfterLettingGoOfExcel) {
    // Six columns make the grid seven wide, so the column count shows whether it was already set
    // when an entry is recorded.
    useWorkbook(numbers(3, 6));
    vcl::StringGrid& grid = *controls->StringGrid1;
    markCells(grid);
    const GridCells before = cellsOf(grid);

    // What the grid holds at each of Excel's calls and subscriptions.
    std::vector<std::string> seen;
    // Called as an entry is made, in the middle of the click, so it catches the state of the grid
    // at that moment. Only the reading of the values, the Quit and the Unadvise are kept, cut at
    // the first space: "Unadvise AppEvents" becomes "Unadvise".
    state->onEntry = [&](const std::string& entry) {
        if (entry.find(".Value2 ") != std::string::npos || entry.find(".Quit ") != std::string::npos ||
            entry.rfind("Unadvise", 0) == 0)
            seen.push_back(entry.substr(0, entry.find(' ')) + " columns " +
                           std::to_string(grid.gridColumnCount()) +
                           (holdsCells(grid, before) ? " untouched" : " changed"));
    };
    // Each growth of the grid, with the row completed before it.
    std::vector<std::string> growth;
    QObject::connect(&grid.cells(), &QAbstractItemModel::rowsInserted, [&] {
        // Rows count from 0, so this is the row that has just come into the grid. Its cells were
        // written while it still lay beyond the end, which is why "3: 21..26" already shows all of
        // row 2.
        const int completed = grid.gridRowCount() - 1;
        growth.push_back(std::to_string(grid.gridRowCount()) + ": " + grid.cell(1, completed) + ".." +
                         grid.cell(6, completed));
    });
    // The first finished row sets the count to two, which removes rows from the larger grid; this
    // gives the entry "2: 11".
    QObject::connect(&grid.cells(), &QAbstractItemModel::rowsRemoved,
                     [&] { growth.push_back(std::to_string(grid.gridRowCount()) + ": " + grid.cell(1, 1)); });

    scenarios::Button15Click(XLApp, grid);

    // The columns are already set at the first of these calls, while the marked cells keep their
    // text until Excel has been let go.
    EXPECT_EQ(seen, (Calls{"Range($A$1:$F$3).Value2 columns 7 untouched",
                           "_Application.Quit columns 7 untouched", "Unadvise columns 7 untouched"}));
    EXPECT_EQ(growth, (Calls{"2: 11", "3: 21..26", "4: 31..36"})) << "one row more after each row";
}

struct ShapeCase {
    const char* label;
    std::vector<CellEntry> cells;
    std::string lastCell;
    // Both counts run from A1 to the last cell, blanks included, and leave out the grid's fixed
    // row and column.
    int rows;
    int columns;
    GridCells grid; // rows 1 on, columns 1 on
};

TEST_F(CallOrderTest, GridFromExcelCopiesEveryShapeOfUsedAreaFromA1) {
    // The B3:C4 case shows why the area starts at A1: two blank rows and a blank column come
    // along, so 4 x 3 cells are copied. The last case fixes the text form of values, such as 1e20
    // as "1E20" and true as "True".
    const std::vector<ShapeCase> cases = {
        {"ends at D3",
         numbers(3, 4),
         "$D$3",
         3,
         4,
         {{"11", "12", "13", "14"}, {"21", "22", "23", "24"}, {"31", "32", "33", "34"}}},
        {"a single row A1:D1",
         {{1, 1, text(u"a")}, {1, 2, text(u"b")}, {1, 3, text(u"c")}, {1, 4, text(u"d")}},
         "$D$1",
         1,
         4,
         {{"a", "b", "c", "d"}}},
        {"only B3:C4",
         {{3, 2, number(1)}, {3, 3, number(2)}, {4, 2, number(3)}, {4, 3, text(u"C4")}},
         "$C$4",
         4,
         3,
         {{"", "", ""}, {"", "", ""}, {"", "1", "2"}, {"", "3", "C4"}}},
        {"blanks, decimals, logical values and large numbers",
         {{1, 1, number(2.5)},
          {1, 3, CellValue::boolean(true)},
          {2, 1, number(1e20)},
          {2, 2, number(-0.125)},
          {2, 3, CellValue::boolean(false)}},
         "$C$2",
         2,
         3,
         {{"2.5", "", "True"}, {"1E20", "-0.125", "False"}}},
    };
    for (const auto& shape : cases) {
        SCOPED_TRACE(shape.label);
        vcl::StringGrid& grid = *controls->StringGrid1;
        // The case before left the grid in its own size; every case starts again from five columns
        // and three rows, freshly marked.
        grid.setGridColumnCount(5);
        grid.setGridRowCount(3);
        markCells(grid);
        useWorkbook(shape.cells);
        // The journal runs on through the cases, so only the entries from here on belong to this
        // click.
        const std::size_t from = state->journal.size();

        scenarios::Button15Click(XLApp, grid);

        const std::string area = "$A$1:" + shape.lastCell;
        Calls expected = openCalls(testProgramFolder() + "xl.xls");
        append(expected, lastCellCalls(shape.lastCell));
        append(expected, valueCalls(shape.lastCell, shape.rows, shape.columns, area));
        EXPECT_EQ(journalFrom(from), expected);

        ASSERT_EQ(grid.gridColumnCount(), shape.columns + 1);
        ASSERT_EQ(grid.gridRowCount(), shape.rows + 1);
        const GridCells cells = cellsOf(grid);
        for (int column = 0; column <= shape.columns; ++column)
            EXPECT_EQ(cells[0][static_cast<std::size_t>(column)],
                      column < 5 ? "m" + std::to_string(column) + "0" : "")
                << "the fixed row is never written";
        for (int row = 1; row <= shape.rows; ++row) {
            // The first row's shrink of the grid to two rows dropped the others.
            EXPECT_EQ(cells[static_cast<std::size_t>(row)][0], row == 1 ? "m01" : "")
                << "the fixed column is never written";
            // The first entry is the fixed column, checked above, and is left out of the
            // comparison. Grid row 1 matches entry 0 of the expected rows.
            const auto& written = cells[static_cast<std::size_t>(row)];
            EXPECT_EQ(std::vector<std::string>(written.begin() + 1, written.end()),
                      shape.grid[static_cast<std::size_t>(row - 1)])
                << "row " << row;
        }
    }
    EXPECT_EQ(applications().size(), 4u) << "each click after a Quit starts a new Excel";
}

TEST_F(CallOrderTest, ASmallSheetAfterALargeOneShrinksTheGridAndALargeOneGrowsItAgainRowByRow) {
    vcl::StringGrid& grid = *controls->StringGrid1;
    // Takes the count after each growth and each shrink, so the list shows every step in order.
    std::vector<int> rowCounts;
    QObject::connect(&grid.cells(), &QAbstractItemModel::rowsInserted,
                     [&] { rowCounts.push_back(grid.gridRowCount()); });
    QObject::connect(&grid.cells(), &QAbstractItemModel::rowsRemoved,
                     [&] { rowCounts.push_back(grid.gridRowCount()); });

    useWorkbook(numbers(6, 7));
    scenarios::Button15Click(XLApp, grid);
    // The 2 is the shrink after the first row; each further row adds one, up to six rows and the
    // fixed one.
    EXPECT_EQ(rowCounts, (std::vector<int>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(grid.gridColumnCount(), 8);

    // The connections stay in place for all three clicks, so the list is emptied before each new
    // one.
    rowCounts.clear();
    useWorkbook(numbers(2, 2));
    scenarios::Button15Click(XLApp, grid);
    // The seven rows left by the large sheet drop to two after the first row, then grow to three
    // for the second.
    EXPECT_EQ(rowCounts, (std::vector<int>{2, 3}));
    EXPECT_EQ(grid.gridColumnCount(), 3);
    EXPECT_EQ(grid.cell(2, 2), "22");
    EXPECT_EQ(cellsOf(grid).size(), 3u);

    rowCounts.clear();
    useWorkbook(numbers(5, 2));
    scenarios::Button15Click(XLApp, grid);
    // Even though the sheet is larger than the grid's three rows, the count first falls to two and
    // then grows row by row to six.
    EXPECT_EQ(rowCounts, (std::vector<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(grid.cell(2, 5), "52");
}

} // namespace
} // namespace scenariostest
