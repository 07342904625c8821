/*
 * Reads references such as 'My Sheet'!$A$1:B2 into a CellReference and writes areas back as text
 * in A1 or R1C1 style. Reading splits off the workbook and sheet, then parses each side of the
 * colon on its own and accepts only pairs of the same sort: two cells, two columns or two rows.
 * Text that does not fit gives nullopt rather than an exception.
 */
#include "servers/excel/cell_reference.h"

namespace excelserver {

namespace {

bool isLetter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// One side of a reference: a cell, a column or a row, each part optional.
struct Corner {
    std::optional<int> row;
    std::optional<int> column;
};

// Reads an optional $, letters, an optional $ and digits, and must use up the whole text. The $
// signs are accepted but not recorded. In "$5" the first $ is taken before any letters are looked
// for, and the row is still found.
std::optional<Corner> parseCorner(std::u16string_view text) {
    Corner corner;
    std::size_t at = 0;
    if (at < text.size() && text[at] == u'$')
        ++at;
    int column = 0;
    std::size_t letters = 0;
    while (at < text.size() && isLetter(text[at])) {
        char16_t upper = text[at] >= u'a' ? static_cast<char16_t>(text[at] - u'a' + u'A') : text[at];
        // Letters are digits of base 26 that run from 1 to 26: AB is 1 * 26 + 2 = 28. Checking the
        // limit after each letter accepts IV (256), refuses IW (257) and keeps long input from
        // overflowing.
        column = column * 26 + (upper - u'A' + 1);
        if (column > sheetColumns)
            return std::nullopt;
        ++at;
        ++letters;
    }
    if (letters > 0)
        corner.column = column;
    if (at < text.size() && text[at] == u'$') {
        // Without letters the only $ allowed was the leading one, so "$$5" ends here.
        if (letters == 0)
            return std::nullopt;
        ++at;
    }
    int row = 0;
    std::size_t digits = 0;
    while (at < text.size() && isDigit(text[at])) {
        row = row * 10 + (text[at] - u'0');
        if (row > sheetRows)
            return std::nullopt;
        ++at;
        ++digits;
    }
    if (digits > 0) {
        // Rows count from 1, so "A0" is no cell.
        if (row == 0)
            return std::nullopt;
        corner.row = row;
    }
    if (at != text.size() || (letters == 0 && digits == 0))
        return std::nullopt;
    return corner;
}

} // namespace

std::optional<CellReference> parseCellReference(std::u16string_view text) {
    CellReference reference;
    // The last exclamation mark is the divider, so a sheet name may contain one itself.
    if (std::size_t bang = text.rfind(u'!'); bang != std::u16string_view::npos) {
        std::u16string_view prefix = text.substr(0, bang);
        text.remove_prefix(bang + 1);
        if (prefix.size() >= 2 && prefix.front() == u'\'' && prefix.back() == u'\'')
            prefix = prefix.substr(1, prefix.size() - 2);
        // A workbook name stands in brackets before the sheet: [Book1.xls]Sheet1. It is cut off
        // here and what is left is the sheet's name.
        if (!prefix.empty() && prefix.front() == u'[') {
            std::size_t close = prefix.find(u']');
            if (close == std::u16string_view::npos)
                return std::nullopt;
            reference.workbook = std::u16string(prefix.substr(1, close - 1));
            prefix.remove_prefix(close + 1);
        }
        // Inside quotes a quote is written twice.
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            reference.sheet += prefix[i];
            if (prefix[i] == u'\'' && i + 1 < prefix.size() && prefix[i + 1] == u'\'')
                ++i;
        }
        // An exclamation mark promises a sheet, so "!A1" is refused.
        if (reference.sheet.empty())
            return std::nullopt;
    }
    std::size_t colon = text.find(u':');
    auto first = parseCorner(text.substr(0, colon));
    // Without a colon both sides are the same corner, which makes a single cell an area of one. A
    // second colon would end up in the last corner, where parseCorner refuses it.
    auto last = colon == std::u16string_view::npos ? first : parseCorner(text.substr(colon + 1));
    if (!first || !last)
        return std::nullopt;
    bool firstIsCell = first->row && first->column;
    bool lastIsCell = last->row && last->column;
    if (firstIsCell && lastIsCell) {
        // Corners may come in any order: B3:A1 gives the same area as A1:B3.
        reference.area = CellArea::spanning(CellArea::cell({*first->row, *first->column}),
                                            CellArea::cell({*last->row, *last->column}));
    } else if (colon != std::u16string_view::npos && !first->row && !last->row && first->column &&
               last->column) {
        // Whole columns and rows need the colon, so a bare "B" or "5" is refused below, as are
        // mixed pairs such as A1:B. "C:A" becomes columns 1 to 3 over all rows.
        int left = std::min(*first->column, *last->column);
        int right = std::max(*first->column, *last->column);
        reference.area = {1, left, sheetRows, right};
    } else if (colon != std::u16string_view::npos && !first->column && !last->column && first->row &&
               last->row) {
        int top = std::min(*first->row, *last->row);
        int bottom = std::max(*first->row, *last->row);
        reference.area = {top, 1, bottom, sheetColumns};
    } else {
        return std::nullopt;
    }
    return reference;
}

// The reverse of the letter loop in parseCorner. As there is no digit for zero, 1 is taken off
// before each division: 28 leaves 27 % 26 = 1, a B, then 27 / 26 = 1, an A, giving AB. Zero or
// less gives an empty string.
std::u16string columnLetters(int column) {
    std::u16string letters;
    while (column > 0) {
        int remainder = (column - 1) % 26;
        letters.insert(letters.begin(), static_cast<char16_t>(u'A' + remainder));
        column = (column - 1) / 26;
    }
    return letters;
}

namespace {

std::u16string number(int value) {
    std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// Built by appending: GCC 12 at -O3 warns falsely about concatenations
// that begin with a short literal.
std::u16string a1Row(int row, bool absolute) {
    std::u16string text = absolute ? u"$" : u"";
    text += number(row);
    return text;
}
std::u16string a1Column(int column, bool absolute) {
    std::u16string text = absolute ? u"$" : u"";
    text += columnLetters(column);
    return text;
}

// A relative part gives the distance from `origin` in brackets, or only the letter when there is
// none. With origin row 5, row 3 is R[-2], row 5 is R, and row 3 as absolute is R3.
std::u16string r1c1Part(char16_t letter, int value, bool absolute, int origin) {
    std::u16string part(1, letter);
    if (absolute) {
        part += number(value);
    } else if (value != origin) {
        part += u'[';
        part += number(value - origin);
        part += u']';
    }
    return part;
}

} // namespace

std::u16string formatAddress(const CellArea& area, bool rowAbsolute, bool columnAbsolute,
                             ReferenceStyle style, CellPosition origin) {
    // An area covering the whole sheet counts as neither, and so is written by its corner cells,
    // as $A$1:$IV$65536 when absolute.
    bool wholeColumns = area.coversAllRows() && !area.coversAllColumns();
    bool wholeRows = area.coversAllColumns() && !area.coversAllRows();
    if (style == ReferenceStyle::R1C1) {
        auto row = [&](int value) { return r1c1Part(u'R', value, rowAbsolute, origin.row); };
        auto column = [&](int value) { return r1c1Part(u'C', value, columnAbsolute, origin.column); };
        if (wholeColumns)
            return area.columns() == 1 ? column(area.firstColumn)
                                       : column(area.firstColumn) + u":" + column(area.lastColumn);
        if (wholeRows)
            return area.rows() == 1 ? row(area.firstRow) : row(area.firstRow) + u":" + row(area.lastRow);
        std::u16string first = row(area.firstRow) + column(area.firstColumn);
        return area.isSingleCell() ? first : first + u":" + row(area.lastRow) + column(area.lastColumn);
    }
    // A single column is still written with both sides, as B:B, because in A1 style a bare letter
    // would not be read back by parseCellReference. `origin` plays no part in this style.
    if (wholeColumns)
        return a1Column(area.firstColumn, columnAbsolute) + u":" + a1Column(area.lastColumn, columnAbsolute);
    if (wholeRows)
        return a1Row(area.firstRow, rowAbsolute) + u":" + a1Row(area.lastRow, rowAbsolute);
    std::u16string first = a1Column(area.firstColumn, columnAbsolute) + a1Row(area.firstRow, rowAbsolute);
    if (area.isSingleCell())
        return first;
    return first + u":" + a1Column(area.lastColumn, columnAbsolute) + a1Row(area.lastRow, rowAbsolute);
}

} // namespace excelserver
