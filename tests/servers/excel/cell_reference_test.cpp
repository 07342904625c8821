/*
 * Checks how cell references are read and written for a sheet of 65536 rows and 256 columns, whose
 * last cell is IV65536. Parsing and formatting run from tables, with each row's text as the trace,
 * so a failure names its case.
 */
#include "platform/com/text.h"
#include "servers/excel/cell_reference.h"

#include <gtest/gtest.h>

namespace {

using excelserver::CellArea;

// An area is first row, first column, last row, last column, counted from 1: "d3" is {3, 4, 3, 4}.
// Whole columns fill in all rows, so "C:E" is {1, 3, 65536, 5}.
struct ParseCase {
    const char16_t* text;
    bool valid;
    CellArea area;
    const char16_t* sheet = u"";
    const char16_t* workbook = u"";
};

TEST(CellReference, ParsesTheFormsACallerWrites) {
    // Corners given in reverse are put in order, so "D3:A1" equals "A1:D3". Among the rejected
    // texts, IW1 and A65537 lie one past the limits, and a lone "A" or "1" is neither a cell nor a
    // range.
    const ParseCase cases[] = {
        {u"A1", true, {1, 1, 1, 1}},
        {u"d3", true, {3, 4, 3, 4}},
        {u"$B$2", true, {2, 2, 2, 2}},
        {u"A1:D3", true, {1, 1, 3, 4}},
        {u"D3:A1", true, {1, 1, 3, 4}},
        {u"IV65536", true, {65536, 256, 65536, 256}},
        {u"C:E", true, {1, 3, 65536, 5}},
        {u"2:5", true, {2, 1, 5, 256}},
        {u"Sheet2!B2", true, {2, 2, 2, 2}, u"Sheet2"},
        {u"'My ''own'' sheet'!A1:B2", true, {1, 1, 2, 2}, u"My 'own' sheet"},
        {u"[xl.xls]Stock!$A$1", true, {1, 1, 1, 1}, u"Stock", u"xl.xls"},
        {u"'[xl.xls]My sheet'!A1", true, {1, 1, 1, 1}, u"My sheet", u"xl.xls"},
        {u"IW1", false, {}},
        {u"A65537", false, {}},
        {u"A0", false, {}},
        {u"", false, {}},
        {u"A", false, {}},
        {u"1", false, {}},
        {u"A1:B", false, {}},
        {u"A$", false, {}},
        {u"A1 ", false, {}},
        {u"!A1", false, {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(com::utf8(row.text));
        auto parsed = excelserver::parseCellReference(row.text);
        // This must stop the test on a mismatch, because the lines below dereference the result.
        ASSERT_EQ(parsed.has_value(), row.valid);
        if (!row.valid)
            continue;
        EXPECT_EQ(parsed->area, row.area);
        EXPECT_EQ(parsed->sheet, row.sheet);
        EXPECT_EQ(parsed->workbook, row.workbook);
    }
}

// Letters count in 26s without a zero: 27 is 1 * 26 + 1, "AA", and 256 is 9 * 26 + 22, "IV".
TEST(CellReference, ColumnLettersRunFromAToIV) {
    EXPECT_EQ(excelserver::columnLetters(1), u"A");
    EXPECT_EQ(excelserver::columnLetters(26), u"Z");
    EXPECT_EQ(excelserver::columnLetters(27), u"AA");
    EXPECT_EQ(excelserver::columnLetters(256), u"IV");
}

TEST(CellReference, FormatsAddressesInBothStyles) {
    using excelserver::ReferenceStyle;
    struct Case {
        CellArea area;
        bool rowAbsolute, columnAbsolute;
        ReferenceStyle style;
        const char16_t* expected;
    };
    // Full-height areas shorten to columns and full-width ones to rows, but the whole sheet keeps
    // both corners. Relative R1C1 offsets count from A1: row 3, column 2 gives R[2]C[1], and a
    // zero offset drops its brackets.
    const Case cases[] = {
        {{1, 1, 1, 1}, true, true, ReferenceStyle::A1, u"$A$1"},
        {{1, 1, 3, 4}, true, true, ReferenceStyle::A1, u"$A$1:$D$3"},
        {{1, 1, 3, 4}, false, false, ReferenceStyle::A1, u"A1:D3"},
        {{2, 3, 2, 3}, true, false, ReferenceStyle::A1, u"C$2"},
        {{1, 1, 65536, 2}, true, true, ReferenceStyle::A1, u"$A:$B"},
        {{4, 1, 4, 256}, true, true, ReferenceStyle::A1, u"$4:$4"},
        {CellArea::wholeSheet(), true, true, ReferenceStyle::A1, u"$A$1:$IV$65536"},
        {{1, 1, 3, 4}, true, true, ReferenceStyle::R1C1, u"R1C1:R3C4"},
        {{3, 2, 3, 2}, false, false, ReferenceStyle::R1C1, u"R[2]C[1]"},
        {{1, 1, 1, 1}, false, false, ReferenceStyle::R1C1, u"RC"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(com::utf8(row.expected));
        EXPECT_EQ(excelserver::formatAddress(row.area, row.rowAbsolute, row.columnAbsolute, row.style),
                  row.expected);
    }
}

} // namespace
