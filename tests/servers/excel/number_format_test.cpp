/*
 * Checks the text a cell shows for its value and its number format code. A table of numbers runs
 * through one loop, in which a row's column width becomes a predicate that the formatter asks
 * whether a text fits. Two shorter tests cover values that are not numbers and the lookup of
 * format codes by their built-in number. The formatter is called directly, with no workbook or
 * application behind it.
 */
#include "platform/com/text.h"
#include "servers/excel/number_format.h"

#include <gtest/gtest.h>

namespace {

using excelserver::CellError;
using excelserver::CellValue;
using excelserver::formatCellValue;

// A cell as wide as `characters` characters of one width each.
excelserver::FitsInCell width(std::size_t characters) {
    // The count is captured by value, because the predicate is called after this function has
    // returned. It compares UTF-16 units, so a character outside the basic plane would count as
    // two; the euro sign counts as one.
    return [characters](std::u16string_view text) { return text.size() <= characters; };
}

// One number, its format and the text expected for them. The last two fields have defaults, so a
// row names them only when the column is limited or the date system differs.
struct NumberCase {
    const char* label;
    double value;
    const char16_t* code;
    const char* shown;
    std::size_t columnCharacters = 0; // 0: as wide as needed
    // The two date systems lie 1462 days apart: 14 March 2003 is 37694 by default and 36232 with
    // this set.
    bool date1904 = false;
};

const NumberCase numberCases[] = {
    {"general keeps fifteen digits", 3.14159265358979, u"General", "3.14159265358979"},
    {"general integer", 45351, u"General", "45351"},
    {"general drops zeros", 2.5, u"General", "2.5"},
    {"general negative", -0.125, u"General", "-0.125"},
    {"general large is scientific", 1e20, u"General", "1E+20"},
    {"general small is scientific", 1.5e-12, u"General", "1.5E-12"},
    {"empty code is general", 7, u"", "7"},
    {"general cut to the column", 3.14159265358979, u"General", "3.141593", 8},
    {"general rounds as it cuts", 2.71828182845905, u"General", "2.718", 5},
    {"general integer too wide turns scientific", 123456789012.0, u"General", "1.23E+11", 8},
    {"general negative cut", -3.14159265358979, u"General", "-3.1416", 7},
    {"general tiny keeps a digit", 0.000123456, u"General", "0.00012", 7},
    {"general too narrow for anything", 123456789012.0, u"General", "###", 3},
    {"integer", 2.5, u"0", "3"},
    {"fixed decimals", 1234.5, u"0.00", "1234.50"},
    {"thousands", 1234567.891, u"#,##0.00", "1,234,567.89"},
    {"thousands of a small number", 12, u"#,##0", "12"},
    {"negative in one section", -1234.5, u"#,##0.00", "-1,234.50"},
    {"negative section drops the minus", -42.5, u"#,##0.00;(#,##0.00)", "(42.50)"},
    {"zero section", 0, u"0.00;-0.00;\"nil\"", "nil"},
    {"percent", 0.125, u"0.0%", "12.5%"},
    {"whole percent", 0.5, u"0%", "50%"},
    {"optional digits", 0.5, u"#.##", ".5"},
    {"question marks pad", 1.5, u"0.0?", "1.5 "},
    {"scientific", 12345.678, u"0.00E+00", "1.23E+04"},
    {"scientific of a small number", 0.00012, u"0.0E+0", "1.2E-4"},
    {"engineering steps of three", 12345, u"##0.0E+0", "12.3E+3"},
    {"scale by thousands", 1234567, u"#,##0,", "1,235"},
    {"currency literal", 1234.5, u"\"$\"#,##0.00", "$1,234.50"},
    {"currency symbol of a locale", -42.5, u"[$\u20AC-407] #,##0.00", "-\u20AC 42.50"},
    {"currency in brackets", -42.5, u"[$$]#,##0.00", "-$42.50"},
    {"built-in currency negative", -5, u"\"$\"#,##0_);[Red](\"$\"#,##0)", "($5)"},
    {"built-in currency positive pads", 5, u"\"$\"#,##0_);[Red](\"$\"#,##0)", "$5 "},
    {"escaped literal", 3, u"0\\ \\k\\g", "3 kg"},
    {"accounting dash for zero", 0, u"_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)", " - "},
    {"text only section", 5, u"\"always\"", "always"},
    {"fixed too wide shows hashes", 1234.5, u"0.00", "#####", 5},
    {"iso date", 45351, u"yyyy\\-mm\\-dd", "2024-02-29"},
    {"short date", 45351, u"m/d/yy", "2/29/24"},
    {"date with month names", 45351, u"dddd, d mmmm yyyy", "Thursday, 29 February 2024"},
    {"date with short names", 37694, u"ddd d-mmm-yy", "Fri 14-Mar-03"},
    {"first letter of the month", 37694, u"mmmmm", "M"},
    {"the day that never was", 60, u"yyyy-mm-dd", "1900-02-29"},
    {"the day before it", 59, u"yyyy-mm-dd", "1900-02-28"},
    {"the first day", 1, u"yyyy-mm-dd", "1900-01-01"},
    {"day zero", 0, u"yyyy-mm-dd", "1900-01-00"},
    {"1904 system", 36232, u"yyyy-mm-dd", "2003-03-14", 0, true},
    {"negative date shows hashes", -1, u"yyyy-mm-dd", "#"},
    {"date too wide shows hashes", 45351, u"yyyy-mm-dd", "#########", 9},
    {"time", 0.75, u"hh:mm:ss", "18:00:00"},
    {"minutes after hours", 0.5 + 5.0 / 1440, u"h:mm", "12:05"},
    {"month, not minutes", 45351, u"mm/yyyy", "02/2024"},
    {"minutes before seconds", 95.0 / 86400, u"mm:ss", "01:35"},
    {"twelve hours", 0.75, u"h:mm AM/PM", "6:00 PM"},
    {"midnight in twelve hours", 0, u"h:mm a/p", "12:00 A"},
    {"elapsed hours", 1.5, u"[h]:mm:ss", "36:00:00"},
    {"tenths of seconds", 1.25 / 86400, u"mm:ss.0", "00:01.3"},
    {"rounding carries to the next day", 45351 + 86399.6 / 86400, u"yyyy-mm-dd hh:mm:ss",
     "2024-03-01 00:00:00"},
    {"date and time", 45351.75, u"m/d/yyyy h:mm", "2/29/2024 18:00"},
};

TEST(NumberFormat, NumbersShowAsTheirFormatSays) {
    for (const NumberCase& row : numberCases) {
        SCOPED_TRACE(row.label);
        // A null predicate means that the column sets no limit, which is what a count of 0 asks
        // for.
        const excelserver::FitsInCell fits = row.columnCharacters ? width(row.columnCharacters) : nullptr;
        // The result is turned into UTF-8 to match the narrow strings of the table.
        EXPECT_EQ(com::utf8(formatCellValue(CellValue::number(row.value), row.code, row.date1904, fits)),
                  row.shown);
    }
}

TEST(NumberFormat, OtherKindsShowTheirOwnTexts) {
    EXPECT_EQ(formatCellValue(CellValue::boolean(true), u"0.00"), u"TRUE");
    EXPECT_EQ(formatCellValue(CellValue::boolean(false), u"General"), u"FALSE");
    EXPECT_EQ(formatCellValue(CellValue::error(CellError::DivisionByZero), u"0%"), u"#DIV/0!");
    EXPECT_EQ(formatCellValue(CellValue::error(CellError::NotAvailable), u"General"), u"#N/A");
    // An empty cell shows nothing, where the number 0 would show 0.00 in this format.
    EXPECT_EQ(formatCellValue(CellValue(), u"0.00"), u"");
    // A text is never cut to hashes, and takes the format's text section.
    EXPECT_EQ(formatCellValue(CellValue::text(u"long text"), u"0.00", false, width(2)), u"long text");
    // The fourth section is the one for text: @ stands for the cell's text and the quoted signs
    // are put around it.
    EXPECT_EQ(formatCellValue(CellValue::text(u"abc"), u"0;-0;0;\"<\"@\">\""), u"<abc>");
    // A lone section that contains @ applies to text as well, without three number sections before
    // it.
    EXPECT_EQ(formatCellValue(CellValue::text(u"abc"), u"\"x\"@"), u"xabc");
}

TEST(NumberFormat, BuiltInFormatsAreKnownByNumber) {
    EXPECT_EQ(excelserver::builtInNumberFormat(0), u"General");
    EXPECT_EQ(excelserver::builtInNumberFormat(10), u"0.00%");
    EXPECT_EQ(excelserver::builtInNumberFormat(14), u"m/d/yyyy");
    EXPECT_EQ(excelserver::builtInNumberFormat(49), u"@");
    // A number with no built-in format falls back to General rather than failing.
    EXPECT_EQ(excelserver::builtInNumberFormat(164), u"General");
    // The looked-up code goes straight into the formatter; its four-digit year gives 2024 where
    // m/d/yy gives 24.
    EXPECT_EQ(formatCellValue(CellValue::number(45351), excelserver::builtInNumberFormat(14)), u"2/29/2024");
}

} // namespace
