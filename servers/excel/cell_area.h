/*
 * Value types for a cell and for a rectangle of cells on a sheet of fixed size, with the counts
 * and tests built on them. Their fields are open and nothing checks them on construction, so an
 * area may be reversed or lie off the sheet until isInsideSheet says otherwise.
 */
#pragma once

#include <algorithm>
#include <cstdint>

namespace excelserver {

// The size of every worksheet.
inline constexpr int sheetRows = 65536;
inline constexpr int sheetColumns = 256;

// A cell, counted from 1 as a person counts them: row 1, column 1 is A1.
struct CellPosition {
    int row = 1;
    int column = 1;
    friend bool operator==(const CellPosition&, const CellPosition&) = default;
};

// A rectangle of cells, both corners included.
struct CellArea {
    int firstRow = 1;
    int firstColumn = 1;
    int lastRow = 1;
    int lastColumn = 1;

    static CellArea cell(CellPosition position) {
        return {position.row, position.column, position.row, position.column};
    }
    static CellArea wholeSheet() { return {1, 1, sheetRows, sheetColumns}; }
    // The smallest area holding both.
    static CellArea spanning(const CellArea& left, const CellArea& right) {
        // Also puts corners in order: spanning C5 and A9 gives A5:C9.
        return {std::min(left.firstRow, right.firstRow), std::min(left.firstColumn, right.firstColumn),
                std::max(left.lastRow, right.lastRow), std::max(left.lastColumn, right.lastColumn)};
    }

    // Both ends count, so rows 2 to 4 are three, and a last row just before the first gives zero.
    int rows() const { return lastRow - firstRow + 1; }
    int columns() const { return lastColumn - firstColumn + 1; }
    // Widened before multiplying, so the product is not limited to the range of int.
    std::int64_t cellCount() const { return std::int64_t{rows()} * columns(); }
    CellPosition first() const { return {firstRow, firstColumn}; }
    bool isSingleCell() const { return firstRow == lastRow && firstColumn == lastColumn; }
    bool coversAllRows() const { return firstRow == 1 && lastRow == sheetRows; }
    bool coversAllColumns() const { return firstColumn == 1 && lastColumn == sheetColumns; }
    bool contains(CellPosition position) const {
        return position.row >= firstRow && position.row <= lastRow && position.column >= firstColumn &&
               position.column <= lastColumn;
    }
    bool isInsideSheet() const {
        return firstRow >= 1 && firstColumn >= 1 && firstRow <= lastRow && firstColumn <= lastColumn &&
               lastRow <= sheetRows && lastColumn <= sheetColumns;
    }

    friend bool operator==(const CellArea&, const CellArea&) = default;
};

} // namespace excelserver
