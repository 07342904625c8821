/*
 * Tests a grid that counts its fixed row and column among its cells, although a Qt table view
 * shows those as headers. Grid addresses are column first and include the fixed cells; the model's
 * indexes are row first and leave them out. With one fixed row and column, cell (3, 1) is
 * therefore model index (0, 2). The tests go through both sides to check counts, stored text,
 * resizing, editing, selection, scrolling and painting.
 */
#include "platform/vcl/form.h"
#include "platform/vcl/string_grid.h"
#include "tests/support/test_application.h"
#include "tests/support/window_watch.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class GridForm : public vcl::Form {
public:
    // The form is the grid's parent and owns it; the raw pointer only gives access.
    GridForm() : vcl::Form(336, 200, "Grid") { grid = new vcl::StringGrid(this, "Grid", {13, 10, 313, 104}); }
    vcl::StringGrid* grid;
};

class StringGrid : public ::testing::Test {
protected:
    // Must stay before grid, whose initializer reads form.grid.
    GridForm form;
    vcl::StringGrid& grid = *form.grid;
    // Reads what the view shows, by the model's row and column, which start after the fixed cells.
    QString shown(int viewRow, int viewColumn) {
        return grid.model()->index(viewRow, viewColumn).data().toString();
    }
};

TEST_F(StringGrid, CountsIncludeTheFixedRowAndColumn) {
    EXPECT_EQ(grid.gridColumnCount(), 5);
    EXPECT_EQ(grid.gridRowCount(), 5);
    EXPECT_EQ(grid.fixedColumnCount(), 1);
    EXPECT_EQ(grid.fixedRowCount(), 1);
    grid.setGridColumnCount(5);
    grid.setGridRowCount(3);
    // Five columns less the fixed one; likewise three rows leave two.
    EXPECT_EQ(grid.model()->columnCount(), 4);
    EXPECT_EQ(grid.model()->rowCount(), 2);
    EXPECT_EQ(grid.columnWidth(0), 64);
    EXPECT_EQ(grid.rowHeight(0), 24);
    EXPECT_EQ(grid.verticalHeader()->width(), 64);
    EXPECT_EQ(grid.horizontalHeader()->height(), 24);
}

TEST_F(StringGrid, AddressesCellsColumnFirst) {
    grid.setCell(3, 1, "column 3, row 1");
    grid.setCell(1, 3, "column 1, row 3");
    EXPECT_EQ(grid.cell(3, 1), "column 3, row 1");
    EXPECT_EQ(grid.cell(1, 3), "column 1, row 3");
    EXPECT_EQ(shown(0, 2), QStringLiteral("column 3, row 1"));
    EXPECT_EQ(shown(2, 0), QStringLiteral("column 1, row 3"));
    EXPECT_EQ(grid.cell(2, 2), "");

    // The fixed row and column are the header sections.
    grid.setCell(2, 0, "fixed row");
    grid.setCell(0, 2, "fixed column");
    // Section 1 is grid column 2, since the sections start after the fixed column.
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("fixed row"));
    EXPECT_EQ(grid.model()->headerData(1, Qt::Vertical).toString(), QStringLiteral("fixed column"));
    EXPECT_EQ(grid.cell(2, 0), "fixed row");
}

TEST_F(StringGrid, ShrinkingDropsCellsAndCellsBeyondShowWhenTheGridGrows) {
    grid.setCell(4, 4, "corner");
    // Three columns leave 0 to 2, so the text in column 4 is dropped and growing back to five does
    // not bring it back.
    grid.setGridColumnCount(3);
    grid.setGridColumnCount(5);
    EXPECT_EQ(grid.cell(4, 4), "");

    // The grid has rows 0 to 4, yet the text for row 6 is kept and can be read. With seven rows it
    // shows at model row 6 - 1 = 5.
    grid.setCell(2, 6, "beyond");
    EXPECT_EQ(grid.cell(2, 6), "beyond");
    grid.setGridRowCount(7);
    EXPECT_EQ(shown(5, 1), QStringLiteral("beyond"));
    grid.setGridRowCount(2);
    EXPECT_EQ(grid.model()->rowCount(), 1);
    // Reading beyond the grid gives an empty string, not an error.
    EXPECT_EQ(grid.cell(2, 6), "");
}

TEST_F(StringGrid, GrowsRowByRowAsASheetIsCopiedIn) {
    // A sheet whose used area ends at D3, copied as the "From Excel" button does.
    grid.setGridRowCount(9);
    grid.setGridColumnCount(4 + 1);
    // Each row is written before the count includes it. Row 1 cuts the grid from nine rows to two;
    // row 2 is then written beyond the end and appears when the count becomes three. After row 3
    // there are four rows.
    for (int row = 1; row <= 3; ++row) {
        for (int column = 1; column <= 4; ++column)
            grid.setCell(column, row,
                         std::string(1, static_cast<char>('A' + column - 1)) + std::to_string(row));
        grid.setGridRowCount(row + 1);
    }
    EXPECT_EQ(grid.gridColumnCount(), 5);
    EXPECT_EQ(grid.gridRowCount(), 4);
    EXPECT_EQ(grid.cell(2, 2), "B2");
    EXPECT_EQ(shown(2, 3), QStringLiteral("D3"));
}

TEST_F(StringGrid, KeepsAtLeastOneCellAndLetsTheFixedOnesGiveWay) {
    // A count of zero becomes one. That one cell has to be an ordinary one, so the fixed column
    // goes and the model still has a column.
    grid.setGridColumnCount(0);
    EXPECT_EQ(grid.gridColumnCount(), 1);
    EXPECT_EQ(grid.fixedColumnCount(), 0);
    EXPECT_EQ(grid.model()->columnCount(), 1);
    grid.setGridRowCount(1);
    EXPECT_EQ(grid.fixedRowCount(), 0);
    // Inside a form that is not shown, the headers would count as invisible anyway and the checks
    // below would prove nothing.
    form.show();
    EXPECT_FALSE(grid.verticalHeader()->isVisible());
    EXPECT_FALSE(grid.horizontalHeader()->isVisible());
}

TEST_F(StringGrid, RefusesANegativeAddress) {
    try {
        grid.setCell(-1, 0, "x");
        FAIL() << "no error";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "Grid index out of range");
    }
    EXPECT_THROW(grid.cell(0, -1), std::out_of_range);
}

TEST_F(StringGrid, EditsACellInPlace) {
    form.show();
    // Model row 1, column 2 is grid cell (3, 2), the one read back at the end.
    const QModelIndex target = grid.model()->index(1, 2);
    grid.setCurrentIndex(target);
    grid.edit(target);
    // The view creates the delegate's editor as a child of its viewport.
    auto* editor = grid.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "typed");
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits once the editor has handled the key.
    EXPECT_TRUE(testsupport::waitRunningEvents([&] { return grid.cell(3, 2) == "typed"; }));
}

TEST_F(StringGrid, SelectsARectangleOfCells) {
    form.show();
    const QRect from = grid.visualRect(grid.model()->index(0, 0));
    const QRect to = grid.visualRect(grid.model()->index(1, 2));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, from.center());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, to.center());
    // The Shift click extends the selection from the first cell to the second: 2 rows by 3 columns
    // make 6.
    EXPECT_EQ(grid.selectionModel()->selectedIndexes().size(), 6);
}

TEST_F(StringGrid, ScrollsTheOrdinaryCellsOnlyAndShowsScrollBarsAsNeeded) {
    // Three rows take 72 of the grid's 104 pixels, so no vertical bar is needed; ten rows would
    // take 240.
    grid.setGridRowCount(3);
    form.show();
    // Four ordinary columns of 64 pixels do not fit beside the fixed column.
    EXPECT_TRUE(grid.horizontalScrollBar()->isVisible());
    EXPECT_FALSE(grid.verticalScrollBar()->isVisible());
    grid.setGridRowCount(10);
    EXPECT_TRUE(testsupport::waitRunningEvents([&] { return grid.verticalScrollBar()->isVisible(); }));

    const int fixedColumnLeft = grid.verticalHeader()->geometry().left();
    const int firstColumnLeft = grid.columnViewportPosition(0);
    // At the far right the first ordinary column has moved, while the header that stands for the
    // fixed column has not.
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    EXPECT_NE(grid.columnViewportPosition(0), firstColumnLeft);
    EXPECT_EQ(grid.verticalHeader()->geometry().left(), fixedColumnLeft);
}

TEST_F(StringGrid, PaintsTheFixedCellsInTheButtonFace) {
    form.show();
    EXPECT_EQ(grid.horizontalHeader()->palette().color(QPalette::Button),
              form.palette().color(QPalette::Button));
    const QImage header = grid.verticalHeader()->grab().toImage();
    const QImage body = grid.viewport()->grab().toImage();
    // The point lies inside the first row of each picture, in a fixed cell on one side and an
    // ordinary one on the other.
    EXPECT_NE(header.pixelColor(30, 12), body.pixelColor(30, 12));
}

} // namespace
