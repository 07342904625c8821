#pragma once

#include "servers/excel/cell_area.h"
#include "servers/excel/cell_value.h"
#include "servers/excel/column_values.h"
#include "servers/excel/kept_records.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace excelserver {

class Workbook;

// Measures a text in the grid's font, in pixels.
using TextWidth = std::function<double(std::u16string_view)>;

// Column widths are counted in widths of the digit "0" of the grid's font.
inline constexpr double standardColumnWidth = 8.43;
inline constexpr double maximumColumnWidth = 255;
// The pixels a column of `width` takes in the grid: its digits and a margin.
int columnPixels(double width, double digitPixels);

// A cell that holds a value or a format; its value is kept with its
// column's. A cell without a value still belongs to the used area, as a
// blank record in a file does.
struct Cell {
    std::uint16_t column;
    std::int16_t verticalAlignment;           // 0: the row's, the column's or the sheet's
    std::uint32_t alignmentStamp;             // when it was set: the latest setting wins
    std::uint16_t format = defaultCellFormat; // its cell format in the workbook's table
};

// The first of a row's cells, ordered by column, at `column` or after it.
template <class Cells> auto firstCellFrom(Cells& cells, int column) {
    return std::lower_bound(cells.begin(), cells.end(), column,
                            [](const Cell& stored, int wanted) { return stored.column < wanted; });
}

// Why a sheet name cannot be used, or nullopt when it can.
std::optional<std::string> sheetNameProblem(std::u16string_view name);

// A worksheet of 65,536 rows and 256 columns. Only cells with a value or a
// format of their own are stored: the cells row by row, their values column
// by column, so that an area's values are read a column's piece at a time.
// Settings for the whole sheet, whole columns or whole rows are kept once,
// so that they cost in proportion to the stored cells and not to the
// sheet's size, and leave the used area as it is.
class Worksheet {
public:
    explicit Worksheet(std::u16string name);
    Worksheet(const Worksheet&) = delete;
    Worksheet& operator=(const Worksheet&) = delete;

    const std::u16string& name() const { return name_; }
    void setName(std::u16string name);
    // The workbook it belongs to; null once that workbook is closed.
    Workbook* workbook() const { return workbook_; }

    // The value of a cell; empty for a cell never set.
    CellValue value(CellPosition position) const;
    void setValue(CellPosition position, CellValue value);
    // A cell without a value that still counts for the used area.
    void setBlank(CellPosition position);
    // Takes the values out of the area's cells and keeps their formats.
    void clearContents(const CellArea& area);
    // Sets the values of the area's cells a column at a time, as setValue
    // would one by one: fill(column, values) sets the area's rows of each
    // column.
    template <class Fill> void setValues(const CellArea& area, Fill fill) {
        storeCells(area);
        for (int column = area.firstColumn; column <= area.lastColumn; ++column)
            fill(column, columns_[static_cast<std::size_t>(column - 1)]);
        markChanged();
    }

    // From the first row and column to the last that hold a cell; nullopt for
    // a sheet without cells.
    std::optional<CellArea> usedArea() const;
    // The cell at the used area's last row and last column; A1 when none.
    CellPosition lastCell() const;
    std::size_t storedCells() const { return storedCells_; }

    // The values of a column, 1 to 256.
    const ColumnValues& columnValues(int column) const {
        return columns_.at(static_cast<std::size_t>(column - 1));
    }

    // Calls visit(position, cell) for the stored cells of the area, row by
    // row and left to right.
    template <class Visit> void forEachCell(const CellArea& area, Visit visit) const;

    // The cell format (an index into the workbook's table) of a cell.
    std::uint16_t format(CellPosition position) const;
    void setFormat(CellPosition position, std::uint16_t format);

    // The formula a cell was read with, kept while its value stays as it
    // was read; null for any other cell.
    const KeptFormula* keptFormula(CellPosition position) const;
    void keepFormula(CellPosition position, KeptFormula formula);
    // Whether the kept formula can be written back: it stands alone, or the
    // shared or array formula it is part of still has its first cell.
    bool canWriteFormula(CellPosition position) const;
    // The kept formulas that cannot be written back and go as values.
    std::size_t formulasWrittenAsValues() const;
    void dropFormulasWrittenAsValues();

    // xlTop, xlCenter, xlBottom, xlJustify or xlDistributed.
    int verticalAlignment(CellPosition position) const;
    // The alignment shared by every cell of the area; nullopt when they differ.
    std::optional<int> verticalAlignment(const CellArea& area) const;
    void setVerticalAlignment(const CellArea& area, int alignment);
    static bool isVerticalAlignment(int alignment);

    double columnWidth(int column) const { return columnWidths_.at(static_cast<std::size_t>(column - 1)); }
    void setColumnWidth(int column, double width);
    // Makes each column of the area as wide as the widest text of its cells
    // within the area's rows; a column without text keeps its width.
    void autoFitColumns(const CellArea& area, const TextWidth& measure);

    CellPosition activeCell() const { return activeCell_; }
    void setActiveCell(CellPosition position) { activeCell_ = position; }

private:
    friend class Workbook;

    Cell* findCell(CellPosition position);
    const Cell* findCell(CellPosition position) const;
    // The stored cells of a row from one column to another, left to right.
    std::span<const Cell> rowCells(int row, int firstColumn, int lastColumn) const;
    // The stored cell, made blank when there is none.
    Cell& cellAt(CellPosition position);
    // Stores every cell of the area that is not, and drops their formulas.
    void storeCells(const CellArea& area);
    template <class Visit> void forEachCellToChange(const CellArea& area, Visit visit);
    void markChanged();
    static std::uint32_t formulaKey(CellPosition position) {
        return static_cast<std::uint32_t>(position.row) << 8 |
               static_cast<std::uint32_t>(position.column - 1);
    }

    std::u16string name_;
    Workbook* workbook_ = nullptr;
    std::vector<std::vector<Cell>> rows_; // rows_[row - 1], each ordered by column
    std::array<ColumnValues, sheetColumns> columns_;
    std::size_t storedCells_ = 0;
    int firstRow_ = 0; // 0 while no cell is stored
    int firstColumn_ = 0;
    int lastRow_ = 0;
    int lastColumn_ = 0;
    // An alignment set on whole rows or columns, stamped with when it was
    // set: a cell shows the latest of its own, its row's and its column's,
    // else the sheet's.
    struct Setting {
        std::int16_t alignment = 0; // 0: none
        std::uint32_t stamp = 0;
    };
    int effectiveAlignment(const Setting& row, const Setting& column, const Cell* cell) const;

    int sheetAlignment_;
    std::array<Setting, sheetColumns> columnAlignment_{};
    std::map<int, Setting> rowAlignment_;
    std::uint32_t alignmentStamp_ = 0;
    std::array<double, sheetColumns> columnWidths_;
    CellPosition activeCell_;
    std::unordered_map<std::uint32_t, KeptFormula> formulas_;
};

template <class Visit> void Worksheet::forEachCell(const CellArea& area, Visit visit) const {
    int last = std::min(area.lastRow, static_cast<int>(rows_.size()));
    for (int row = std::max(area.firstRow, 1); row <= last; ++row)
        for (const Cell& cell : rowCells(row, area.firstColumn, area.lastColumn))
            visit(CellPosition{row, cell.column}, cell);
}

template <class Visit> void Worksheet::forEachCellToChange(const CellArea& area, Visit visit) {
    int last = std::min(area.lastRow, static_cast<int>(rows_.size()));
    for (int row = std::max(area.firstRow, 1); row <= last; ++row) {
        auto& cells = rows_[static_cast<std::size_t>(row - 1)];
        auto cell = firstCellFrom(cells, area.firstColumn);
        for (; cell != cells.end() && cell->column <= area.lastColumn; ++cell)
            visit(*cell);
    }
}

} // namespace excelserver
