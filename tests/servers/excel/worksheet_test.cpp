/*
 * Drives worksheets and a workbook as plain objects in memory, calling them directly rather than
 * through Word-style dispatch calls. Values written and read one cell at a time serve as the
 * yardstick: valuesOf and assignValues, which move a whole area at once, must agree with them. The
 * alignment tests depend on the order of their calls, since a later setting wins over an earlier
 * one where the two overlap. Each test builds its own sheets, so no state passes from one test to
 * the next.
 */
#include "platform/com/dispatch_object.h"
#include "platform/com/text.h"
#include "platform/typelib/excel_library.h"
#include "servers/excel/value_conversion.h"
#include "servers/excel/workbook.h"

#include <bit>
#include <gtest/gtest.h>

namespace {

using excelserver::CellArea;
using excelserver::CellValue;
using excelserver::Worksheet;
using namespace typelib::excel::constants;

TEST(Worksheet, UsedAreaRunsFromTheFirstToTheLastStoredCellBlanksIncluded) {
    Worksheet sheet(u"Sheet1");
    // A sheet without cells has no used area, yet it still answers a last cell, row 1 and column
    // 1, so callers must not take lastCell as proof that something is stored.
    EXPECT_FALSE(sheet.usedArea());
    EXPECT_EQ(sheet.lastCell(), (excelserver::CellPosition{1, 1}));
    sheet.setValue({3, 2}, CellValue::number(1));
    sheet.setBlank({7, 5});
    sheet.setValue({2, 4}, CellValue::text(u"x"));
    // The area is the box around the stored cells: rows 3, 7 and 2 and columns 2, 5 and 4 give
    // rows 2 to 7 and columns 2 to 5. Its first corner, row 2 and column 2, holds no cell itself.
    EXPECT_EQ(sheet.usedArea(), (CellArea{2, 2, 7, 5}));
    EXPECT_EQ(sheet.lastCell(), (excelserver::CellPosition{7, 5}));
    // Clearing takes the values and keeps the cells, as a format keeps them.
    sheet.clearContents(CellArea::wholeSheet());
    EXPECT_TRUE(sheet.value({3, 2}).isEmpty());
    EXPECT_EQ(sheet.lastCell(), (excelserver::CellPosition{7, 5}));
}

// Value2 of an area, sparse or dense, starting and ending inside rows:
// every element is the cell at its place and nothing outside the area
// appears. The values are held packed, without kinds for numbers alone.
TEST(Worksheet, ValuesOfAnAreaAreItsCellsColumnByColumn) {
    Worksheet sheet(u"Sheet1");
    // One cell in five is left out, so the sparse areas have gaps in changing places. In row 1 the
    // sum is 7 + 3 * column, which leaves out columns 1, 6 and 11; column 2 gets the number 102
    // and column 3 the text "t1".
    for (int row = 1; row <= 100; ++row)
        for (int column = 1; column <= 12; ++column)
            if ((row * 7 + column * 3) % 5 != 0)
                sheet.setValue({row, column}, (row + column) % 4 == 0
                                                  ? CellValue::text(u"t" + com::utf16(std::to_string(row)))
                                                  : CellValue::number(row * 100 + column));
    // Row 150 adds kinds of value the pattern above does not make. Rows 101 to 149 stay without
    // cells, so one of the cases below can read an area that holds nothing.
    sheet.setValue({150, 1}, CellValue::boolean(true));
    sheet.setValue({150, 2}, CellValue::error(excelserver::CellError::NotAvailable));
    sheet.setValue({150, 3}, CellValue::text(u""));
    // Numbers alone in rows 201 to 240, but for a text, a blank and a
    // missing cell in the last of them.
    for (int row = 201; row <= 240; ++row)
        for (int column = 1; column <= 10; ++column)
            sheet.setValue({row, column}, CellValue::number(row + column / 16.0));
    sheet.setValue({240, 8}, CellValue::text(u"last"));
    sheet.setBlank({240, 9});
    // An area counts as numbers alone when no other cell, not even a missing one, lies in it. Rows
    // 202 to 240 of columns 3 to 7 qualify; widening to column 8 takes in the one text, and going
    // on to row 241 or column 11 takes in cells that were never set.
    const struct {
        CellArea area;
        bool numbersAlone;
    } cases[] = {
        {{1, 1, 100, 12}, false},    {{3, 2, 70, 9}, false},     {{31, 5, 33, 5}, false},
        {{90, 10, 160, 14}, false},  {{101, 1, 149, 3}, false},  {{201, 1, 239, 10}, true},
        {{202, 3, 240, 7}, true},    {{201, 1, 240, 8}, false},  {{201, 9, 240, 9}, false},
        {{201, 10, 241, 10}, false}, {{201, 1, 239, 11}, false}, {{140, 1, 150, 3}, false},
    };
    for (const auto& [area, numbersAlone] : cases) {
        com::Variant values = excelserver::valuesOf(sheet, area);
        ASSERT_TRUE(values.isArray());
        ASSERT_NE(values.array().packedValues(), nullptr);
        EXPECT_EQ(values.array().packedValues()->kinds.empty(), numbersAlone)
            << "rows " << area.firstRow << " to " << area.lastRow;
        ASSERT_EQ(values.array().count(), static_cast<std::size_t>(area.rows() * area.columns()));
        // The index runs on through both loops and is not reset for a new column, because the row
        // is the dimension that varies fastest. In the area of rows 3 to 70 and columns 2 to 9 a
        // column takes 68 elements, so element 68 is row 3 of column 3.
        std::size_t i = 0;
        for (int column = area.firstColumn; column <= area.lastColumn; ++column)
            for (int row = area.firstRow; row <= area.lastRow; ++row, ++i)
                ASSERT_EQ(values.array().valueAt(i), excelserver::toVariant(sheet.value({row, column})))
                    << "row " << row << ", column " << column;
        // Both dimensions count from 1 wherever the area lies on the sheet: rows 3 to 70 come back
        // as 1 to 68.
        EXPECT_EQ(values.array().bounds(),
                  (std::vector<com::ArrayBound>{{1, static_cast<std::uint32_t>(area.rows())},
                                                {1, static_cast<std::uint32_t>(area.columns())}}));
    }
}

// An array held packed, or of doubles, goes into an area as its values put
// one by one would: over cells with values and without, across blocks of
// rows, from an array larger than the area; a value no cell can hold leaves
// every cell as it was.
TEST(Worksheet, AnArrayHeldPackedGoesInAsItsValuesOneByOneWould) {
    // Old contents for the new values to meet. Rows 50 to 59 of column 3 lie above the area and
    // must survive; rows 62 to 200 lie inside it and must be replaced. The blank in row 300 keeps
    // the used area reaching past the area written.
    auto prepared = [](Worksheet& sheet) {
        for (int row = 50; row <= 200; row += 3)
            sheet.setValue({row, 3}, row % 2 ? CellValue::text(u"old") : CellValue::number(row));
        sheet.setValue({70, 5}, CellValue::boolean(true));
        sheet.setBlank({300, 1});
    };
    auto kind = [](com::VarType type) { return static_cast<std::uint8_t>(type); };
    // With the extra row the array has 141 rows and 4 columns, 564 elements. The area takes 140
    // from each column, so elements 140, 281, 422 and 563 must be passed over; reading on without
    // a skip would shift every later column.
    const int rows = 140; // rows 61 to 200 of the area, one more in the array
    com::PackedValues mixed;
    mixed.texts = {com::SharedText(u"label"), com::SharedText(u"other")};
    // The kinds repeat every 7 elements while a column has 141, which is 20 * 7 + 1. Each column
    // therefore starts one kind further on, and neighbouring cells of a row differ in kind.
    for (int i = 0; i < (rows + 1) * 4; ++i) {
        switch (i % 7) {
        case 0:
            mixed.kinds.push_back(kind(com::VarType::BStr));
            // A text's word is its place in texts, not the text itself, so it must stay below 2
            // here.
            mixed.words.push_back(static_cast<std::uint64_t>(i % 2));
            break;
        case 1:
            mixed.kinds.push_back(kind(com::VarType::Bool));
            mixed.words.push_back(static_cast<std::uint64_t>(i % 3 == 0));
            break;
        case 2:
            mixed.kinds.push_back(kind(com::VarType::Error));
            mixed.words.push_back(errorValueBase + xlErrNA);
            break;
        case 3:
            mixed.kinds.push_back(kind(com::VarType::Empty));
            // An empty element still takes a word, as kinds and words are read by the same index
            // and must stay equally long.
            mixed.words.push_back(0);
            break;
        default:
            mixed.kinds.push_back(kind(com::VarType::R8));
            // A number travels as the bit pattern of its double: element 4 holds the bits of 2.0.
            mixed.words.push_back(std::bit_cast<std::uint64_t>(i * 0.5));
        }
    }
    std::vector<double> numbers((rows + 1) * 4);
    for (std::size_t i = 0; i < numbers.size(); ++i)
        numbers[i] = static_cast<double>(i) / 8;
    // The first dimension starts at 1 and the second at 0, so values must be placed by their
    // position in the array and not by its index numbers.
    const std::vector<com::ArrayBound> bounds = {{1, rows + 1}, {0, 4}};
    const struct {
        const char* label;
        com::SafeArray array;
    } cases[] = {
        {"values of several kinds", com::SafeArray::ofPackedValues(bounds, mixed)},
        {"numbers held packed", com::SafeArray::ofNumberValues(bounds, numbers)},
        {"an array of doubles", com::SafeArray::ofDoubles(bounds, numbers)},
    };
    const CellArea area{61, 2, 200, 5};
    for (const auto& [label, array] : cases) {
        SCOPED_TRACE(label);
        // The yardstick is built from the same array through valueAt, so both sheets are given
        // equal values in the same order and can differ only by the way these are put in.
        std::vector<com::Variant> elements;
        for (std::size_t i = 0; i < array.count(); ++i)
            elements.push_back(array.valueAt(i));
        Worksheet packed(u"Packed");
        Worksheet oneByOne(u"OneByOne");
        prepared(packed);
        prepared(oneByOne);
        excelserver::assignValues(packed, area, com::Variant(com::SafeArray(array)));
        excelserver::assignValues(oneByOne, area, com::Variant(com::SafeArray(bounds, elements)));
        // Comparing the count of stored cells as well catches an empty element that makes a cell
        // on one path and none on the other, which the values alone would not show.
        EXPECT_EQ(packed.usedArea(), oneByOne.usedArea());
        EXPECT_EQ(packed.storedCells(), oneByOne.storedCells());
        // The rows and columns compared reach past the area on all four sides, so a value written
        // outside it is noticed too.
        for (int row = 40; row <= 220; ++row)
            for (int column = 1; column <= 6; ++column)
                ASSERT_EQ(packed.value({row, column}), oneByOne.value({row, column}))
                    << "row " << row << ", column " << column;
    }

    // Element 300 is the 19th of the third column, which is row 79 and column 4 of the sheet. Two
    // full columns of good values come before it, so storing values while still checking them
    // would leave the sheet half changed.
    com::PackedValues bad = mixed;
    bad.words[300] = errorValueBase + 7; // no error value of a cell
    bad.kinds[300] = kind(com::VarType::Error);
    Worksheet sheet(u"Sheet1");
    prepared(sheet);
    EXPECT_THROW(
        excelserver::assignValues(sheet, area, com::Variant(com::SafeArray::ofPackedValues(bounds, bad))),
        com::DispatchError);
    // A second sheet prepared alike shows what the first must still hold after the refusal.
    Worksheet untouched(u"Untouched");
    prepared(untouched);
    EXPECT_EQ(sheet.storedCells(), untouched.storedCells());
    for (int row = 40; row <= 220; ++row)
        for (int column = 1; column <= 6; ++column)
            ASSERT_EQ(sheet.value({row, column}), untouched.value({row, column}));
}

// A column keeps its values in blocks of rows: values set, overwritten and
// cleared on both sides of a block's edge, and at the sheet's last row,
// read back one by one and as one area's values.
TEST(Worksheet, ValuesOnBothSidesOfABlockOfRowsReadBackAsSet) {
    Worksheet sheet(u"Sheet1");
    const int edge = excelserver::ColumnValues::blockRows;
    // The rows run from three before one edge to three past the next, which takes in a whole block
    // and a piece on either side.
    for (int row = edge - 3; row <= 2 * edge + 3; ++row)
        sheet.setValue({row, 2}, row % 3 == 0   ? CellValue::text(u"r" + com::utf16(std::to_string(row)))
                                 : row % 3 == 1 ? CellValue::number(row)
                                                : CellValue::error(excelserver::CellError::Name));
    sheet.setValue({edge, 2}, CellValue::number(-1));        // a text overwritten by a number
    sheet.setValue({edge + 1, 2}, CellValue::text(u"over")); // a number overwritten by a text
    sheet.clearContents({2 * edge - 1, 2, 2 * edge + 2, 2}); // across the next edge
    sheet.setBlank({edge + 2, 2});
    sheet.setValue({excelserver::sheetRows, 2}, CellValue::boolean(true));
    // Writing an empty value takes the boolean away but keeps the cell, which is why lastCell at
    // the end still finds the sheet's last row.
    sheet.setValue({excelserver::sheetRows, 2}, CellValue());

    // Restates the writes above as a rule for one row. The later changes are tested before the
    // pattern, because they overrode it.
    auto expected = [&](int row) {
        if (row == edge)
            return CellValue::number(-1);
        if (row == edge + 1)
            return CellValue::text(u"over");
        if (row < edge - 3 || row > 2 * edge + 3 || (row >= 2 * edge - 1 && row <= 2 * edge + 2) ||
            row == edge + 2)
            return CellValue();
        return row % 3 == 0   ? CellValue::text(u"r" + com::utf16(std::to_string(row)))
               : row % 3 == 1 ? CellValue::number(row)
                              : CellValue::error(excelserver::CellError::Name);
    };
    // The rows picked lie next to each change: 2 * edge - 2 is the last one before the cleared
    // stretch and 2 * edge + 3 the first one after it.
    for (int row : {edge - 4, edge - 3, edge - 1, edge, edge + 1, edge + 2, edge + 3, 2 * edge - 2,
                    2 * edge - 1, 2 * edge + 2, 2 * edge + 3, 2 * edge + 4, excelserver::sheetRows})
        EXPECT_EQ(sheet.value({row, 2}), expected(row)) << "row " << row;

    // The area begins two rows above the first stored cell, ends two rows below the pattern and
    // includes column A, where nothing was ever set.
    const CellArea area{edge - 5, 1, 2 * edge + 5, 2};
    com::Variant values = excelserver::valuesOf(sheet, area);
    ASSERT_EQ(values.array().count(), static_cast<std::size_t>(area.rows() * 2));
    for (int row = area.firstRow; row <= area.lastRow; ++row) {
        // Column A fills the first elements and column B follows, so a row of column B is found
        // one full column further on.
        const auto down = static_cast<std::size_t>(row - area.firstRow);
        ASSERT_TRUE(values.array().valueAt(down).isEmpty()) << "row " << row << " of column A";
        ASSERT_EQ(values.array().valueAt(static_cast<std::size_t>(area.rows()) + down),
                  excelserver::toVariant(expected(row)))
            << "row " << row;
    }
    EXPECT_EQ(sheet.lastCell(), (excelserver::CellPosition{excelserver::sheetRows, 2}));
}

TEST(Worksheet, CellsInAnyOrderReadBackRowByRow) {
    Worksheet sheet(u"Sheet1");
    sheet.setValue({2, 3}, CellValue::number(3));
    sheet.setValue({2, 1}, CellValue::number(1));
    sheet.setValue({1, 256}, CellValue::boolean(true));
    sheet.setValue({2, 2}, CellValue::number(2));
    sheet.setValue({2, 1}, CellValue::text(u"again"));
    std::vector<std::pair<int, int>> visited;
    // The walk goes by position and not by the order of the writes: column 3 was set first and is
    // visited last. The cell in column 256 lies outside the area and is not visited.
    sheet.forEachCell({1, 1, 2, 3}, [&](excelserver::CellPosition position, const excelserver::Cell&) {
        visited.emplace_back(position.row, position.column);
    });
    EXPECT_EQ(visited, (std::vector<std::pair<int, int>>{{2, 1}, {2, 2}, {2, 3}}));
    EXPECT_EQ(sheet.value({2, 1}), CellValue::text(u"again"));
    // Five writes make four cells, as the second write to row 2, column 1 replaces the first.
    EXPECT_EQ(sheet.storedCells(), 4u);
}

TEST(Worksheet, VerticalAlignmentOfTheLatestSettingWins) {
    Worksheet sheet(u"Sheet1");
    sheet.setValue({1, 1}, CellValue::text(u"a"));
    sheet.setValue({5, 5}, CellValue::text(u"e"));
    EXPECT_EQ(sheet.verticalAlignment(CellArea::wholeSheet()), xlBottom);

    sheet.setVerticalAlignment(CellArea::wholeSheet(), xlCenter);
    EXPECT_EQ(sheet.verticalAlignment(CellArea::wholeSheet()), xlCenter);
    // No cell is stored at this far corner, so the answer has to come from the setting for the
    // whole sheet.
    EXPECT_EQ(sheet.verticalAlignment(excelserver::CellPosition{65536, 256}), xlCenter);
    EXPECT_EQ(sheet.storedCells(), 2u) << "a whole-sheet setting stores no cells";

    sheet.setVerticalAlignment({1, 2, 65536, 2}, xlTop); // column B
    EXPECT_EQ(sheet.storedCells(), 2u) << "a whole-column setting stores no cells";
    EXPECT_EQ(sheet.verticalAlignment(excelserver::CellPosition{40000, 2}), xlTop);
    EXPECT_EQ(sheet.verticalAlignment(CellArea{1, 1, 10, 1}), xlCenter);
    // An area answers a value only when all of it agrees; here column A is centred and column B is
    // at the top.
    EXPECT_FALSE(sheet.verticalAlignment(CellArea{1, 1, 10, 2})) << "mixed";

    sheet.setVerticalAlignment({3, 2, 3, 2}, xlJustify);
    EXPECT_EQ(sheet.verticalAlignment(excelserver::CellPosition{3, 2}), xlJustify);
    EXPECT_EQ(sheet.verticalAlignment(excelserver::CellPosition{4, 2}), xlTop);
    EXPECT_FALSE(sheet.verticalAlignment(CellArea{1, 2, 65536, 2}));
    EXPECT_EQ(sheet.verticalAlignment(CellArea{3, 2, 3, 2}), xlJustify);

    // A setting for the whole sheet also overrides the earlier ones for column B and for the
    // single cell, though those are narrower.
    sheet.setVerticalAlignment(CellArea::wholeSheet(), xlBottom);
    EXPECT_EQ(sheet.verticalAlignment(excelserver::CellPosition{3, 2}), xlBottom);
    EXPECT_EQ(sheet.verticalAlignment(CellArea::wholeSheet()), xlBottom);
    EXPECT_THROW(sheet.setVerticalAlignment(CellArea::wholeSheet(), 7), std::invalid_argument);
}

TEST(Worksheet, WholeRowsAndColumnsLeaveTheUsedAreaAndTheLatestWins) {
    using excelserver::CellPosition;
    Worksheet sheet(u"Sheet1");
    sheet.setValue({2, 2}, CellValue::number(1));
    // The area spans all 256 columns and so counts as whole rows, which leaves the used area at
    // the one cell with a value.
    sheet.setVerticalAlignment({3, 1, 4, 256}, xlTop); // rows 3 and 4
    EXPECT_EQ(sheet.usedArea(), (CellArea{2, 2, 2, 2}));
    EXPECT_EQ(sheet.verticalAlignment(CellPosition{3, 200}), xlTop);
    EXPECT_EQ(sheet.verticalAlignment(CellArea{3, 1, 4, 256}), xlTop);
    EXPECT_FALSE(sheet.verticalAlignment(CellArea{2, 1, 3, 1}));

    // Column C crosses rows 3 and 4, which were set before it, so it wins at the crossings and the
    // rest of the rows keep theirs. Setting row 4 again then takes back its own crossing and
    // leaves the one in row 3.
    sheet.setVerticalAlignment({1, 3, 65536, 3}, xlCenter); // column C, later
    EXPECT_EQ(sheet.verticalAlignment(CellPosition{3, 3}), xlCenter);
    EXPECT_EQ(sheet.verticalAlignment(CellPosition{3, 4}), xlTop);
    sheet.setVerticalAlignment({4, 1, 4, 256}, xlJustify); // row 4, later still
    EXPECT_EQ(sheet.verticalAlignment(CellPosition{4, 3}), xlJustify);
    EXPECT_EQ(sheet.verticalAlignment(CellPosition{3, 3}), xlCenter);
    sheet.setVerticalAlignment({4, 3, 4, 3}, xlBottom); // one cell of it
    EXPECT_EQ(sheet.verticalAlignment(CellArea{4, 1, 4, 2}), xlJustify);
    EXPECT_FALSE(sheet.verticalAlignment(CellArea{4, 1, 4, 3}));
    EXPECT_EQ(sheet.verticalAlignment(CellArea{4, 3, 4, 3}), xlBottom);
    EXPECT_EQ(sheet.verticalAlignment(CellArea{5, 3, 65536, 3}), xlCenter);
    // Column C is now centred but for row 4, where the single cell is at the bottom, so the column
    // from row 3 down is mixed and from row 5 down is not.
    EXPECT_FALSE(sheet.verticalAlignment(CellArea{3, 3, 65536, 3}));
    EXPECT_EQ(sheet.lastCell(), (CellPosition{4, 3})) << "a cell's own format counts, as a blank record does";
}

TEST(Worksheet, AutoFitWidensColumnsToTheirWidestTextWithinTheRows) {
    Worksheet sheet(u"Sheet1");
    // A made-up measure keeps the expected widths independent of installed fonts. The 11
    // characters of the first text give 110 pixels, and (110 + 2) / 10 is 11.2.
    auto tenPixelsEach = [](std::u16string_view text) { return 10.0 * static_cast<double>(text.size()); };
    sheet.setValue({1, 1}, CellValue::text(u"XX___1___XX"));
    sheet.setValue({2, 1}, CellValue::text(u"short"));
    sheet.setValue({3, 2}, CellValue::number(2.5));
    // Row 9 lies below the rows fitted, so this long text must not count and column 3 keeps the
    // standard width, as does column 4 with only a blank.
    sheet.setValue({9, 3}, CellValue::text(u"below the rows fitted"));
    sheet.setBlank({1, 4});
    sheet.autoFitColumns({1, 1, 5, 256}, tenPixelsEach);
    EXPECT_DOUBLE_EQ(sheet.columnWidth(1), 11.2); // 110 pixels and 2 of air, in digits of 10 pixels
    EXPECT_DOUBLE_EQ(sheet.columnWidth(2), 3.2);  // "2.5"
    EXPECT_DOUBLE_EQ(sheet.columnWidth(3), excelserver::standardColumnWidth);
    EXPECT_DOUBLE_EQ(sheet.columnWidth(4), excelserver::standardColumnWidth);
    EXPECT_GT(excelserver::columnPixels(sheet.columnWidth(1), 10), 110);
}

TEST(Worksheet, SheetNamesFollowTheWorkbookRules) {
    // The last two names mark the limit of length: 31 characters pass and 32 do not.
    const std::pair<const char16_t*, bool> cases[] = {
        {u"Sheet1", true},
        {u"My sheet", true},
        {u"", false},
        {u"a:b", false},
        {u"a/b", false},
        {u"[x]", false},
        {u"'quoted", false},
        {u"what?", false},
        {u"1234567890123456789012345678901", true},
        {u"12345678901234567890123456789012", false},
    };
    for (const auto& [name, valid] : cases) {
        SCOPED_TRACE(com::utf8(name));
        EXPECT_EQ(!excelserver::sheetNameProblem(name), valid);
    }
}

TEST(Workbook, ChangesToItsSheetsClearSavedAndClosingDetachesThem) {
    auto workbook = std::make_shared<excelserver::Workbook>(u"Book1", u"Book1");
    workbook->addSheet(u"Sheet1");
    auto& second = workbook->addSheet(u"Sheet2");
    // Names are compared without regard to case, both here when a sheet is added and below when
    // one is looked up.
    EXPECT_THROW(workbook->addSheet(u"SHEET1"), std::invalid_argument);
    workbook->setSaved(true);
    second.setValue({1, 1}, CellValue::number(1));
    EXPECT_FALSE(workbook->saved());
    EXPECT_EQ(workbook->findSheet(u"sheet2").get(), &second);
    // The shared pointer keeps the sheet alive past the closing, so that it can still be asked for
    // its workbook; a program holding a sheet must expect null there.
    std::shared_ptr<Worksheet> kept = workbook->sheet(1);
    workbook->close();
    EXPECT_EQ(kept->workbook(), nullptr);
}

} // namespace
