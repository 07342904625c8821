/*
 * Holds one sheet's content in parallel stores: rows of cells sorted by column for format and
 * alignment, columns of values, and a map of kept formulas by position. Setting a value touches
 * all three, so that a formula never outlives the result it belonged to. The code here adds cells
 * but removes none, so the used area only grows. A vertical alignment may sit on the sheet, a
 * column, a row or a cell, and a rising stamp tells which setting is the latest.
 */
#include "servers/excel/worksheet.h"

#include "platform/typelib/excel_library.h"
#include "servers/excel/workbook.h"

#include <cmath>
#include <stdexcept>

namespace excelserver {

using namespace typelib::excel::constants;

// The width counts digits, and five pixels of margin are added after rounding. With digits of 7
// pixels, 8.43 gives 59.01, so 59 + 5 = 64.
int columnPixels(double width, double digitPixels) {
    return static_cast<int>(std::lround(width * digitPixels)) + 5;
}

// Returns the reason a name is refused, or nothing when it is allowed. The length counts UTF-16
// units, so a character outside the basic plane counts twice. The test for an empty name must come
// first, as front() and back() need a character.
std::optional<std::string> sheetNameProblem(std::u16string_view name) {
    if (name.empty())
        return "a sheet name cannot be empty";
    if (name.size() > 31)
        return "a sheet name can have at most 31 characters";
    for (char16_t c : name)
        if (std::u16string_view(u":\\/?*[]").find(c) != std::u16string_view::npos)
            return "a sheet name cannot hold any of the characters : \\ / ? * [ ]";
    if (name.front() == u'\'' || name.back() == u'\'')
        return "a sheet name cannot begin or end with an apostrophe";
    return std::nullopt;
}

Worksheet::Worksheet(std::u16string name) : name_(std::move(name)), sheetAlignment_(xlBottom) {
    columnWidths_.fill(standardColumnWidth);
}

// The name is taken as given; sheetNameProblem can be asked beforehand whether it is allowed.
void Worksheet::setName(std::u16string name) {
    name_ = std::move(name);
    markChanged();
}

void Worksheet::markChanged() {
    // A sheet that belongs to no workbook has nothing to mark.
    if (workbook_)
        workbook_->setSaved(false);
}

const Cell* Worksheet::findCell(CellPosition position) const {
    // The list of rows reaches only as far down as was needed so far, so a valid row may lie
    // beyond its end.
    if (position.row < 1 || position.row > static_cast<int>(rows_.size()))
        return nullptr;
    const auto& cells = rows_[static_cast<std::size_t>(position.row - 1)];
    auto cell = firstCellFrom(cells, position.column);
    // The search gives the first cell at or after the column, which may be a later one.
    return cell != cells.end() && cell->column == position.column ? &*cell : nullptr;
}

// Returns a view into the row, valid only until cells are added to it. Columns without a stored
// cell are simply absent.
std::span<const Cell> Worksheet::rowCells(int row, int firstColumn, int lastColumn) const {
    if (row < 1 || row > static_cast<int>(rows_.size()))
        return {};
    std::span<const Cell> cells = rows_[static_cast<std::size_t>(row - 1)];
    // Mostly the row lies within the columns asked for: then no search.
    if (!cells.empty() && cells.front().column < firstColumn)
        cells = std::span(firstCellFrom(cells, firstColumn), cells.end());
    // Cuts at the first cell past the last column. For columns 2 to 4 and cells in 1, 3 and 6,
    // only cell 3 is left.
    if (!cells.empty() && cells.back().column > lastColumn)
        cells = std::span(cells.begin(), firstCellFrom(cells, lastColumn + 1));
    return cells;
}

Cell* Worksheet::findCell(CellPosition position) {
    return const_cast<Cell*>(static_cast<const Worksheet*>(this)->findCell(position));
}

// Finds the cell or creates it with the default format, keeping the row sorted. The reference must
// not be held while other cells are added, since an insertion can move the row's cells.
Cell& Worksheet::cellAt(CellPosition position) {
    if (position.row < 1 || position.row > sheetRows || position.column < 1 || position.column > sheetColumns)
        throw std::out_of_range("a cell outside the sheet");
    if (position.row > static_cast<int>(rows_.size()))
        rows_.resize(static_cast<std::size_t>(position.row));
    auto& cells = rows_[static_cast<std::size_t>(position.row - 1)];
    // Cells mostly arrive left to right: look at the end first.
    auto cell = !cells.empty() && cells.back().column < position.column
                    ? cells.end()
                    : firstCellFrom(cells, position.column);
    if (cell != cells.end() && cell->column == position.column)
        return *cell;
    cell = cells.insert(cell, Cell{static_cast<std::uint16_t>(position.column), 0, 0, defaultCellFormat});
    ++storedCells_;
    // Row 0 means that no cell has been stored yet, so the first one sets all four bounds.
    if (firstRow_ == 0) {
        firstRow_ = lastRow_ = position.row;
        firstColumn_ = lastColumn_ = position.column;
    } else {
        firstRow_ = std::min(firstRow_, position.row);
        lastRow_ = std::max(lastRow_, position.row);
        firstColumn_ = std::min(firstColumn_, position.column);
        lastColumn_ = std::max(lastColumn_, position.column);
    }
    return *cell;
}

// Creates every missing cell of an area, with the same outcome as cellAt for each but fewer
// insertions. Existing cells keep their format and alignment.
void Worksheet::storeCells(const CellArea& area) {
    if (area.firstRow < 1 || area.lastRow > sheetRows || area.firstColumn < 1 ||
        area.lastColumn > sheetColumns)
        throw std::out_of_range("a cell outside the sheet");
    if (area.lastRow > static_cast<int>(rows_.size()))
        rows_.resize(static_cast<std::size_t>(area.lastRow));
    // Columns in a row are sorted and unique, so checking both ends is enough. For B to D, if the
    // first cell found is B and the third is D, the one between must be C.
    const auto columns = static_cast<std::size_t>(area.columns());
    for (int row = area.firstRow; row <= area.lastRow; ++row) {
        auto& cells = rows_[static_cast<std::size_t>(row - 1)];
        auto first = firstCellFrom(cells, area.firstColumn);
        // Every cell there already, or none: the common cases, taken whole.
        const auto there = static_cast<std::size_t>(cells.end() - first);
        if (there >= columns && first[static_cast<std::ptrdiff_t>(columns) - 1].column == area.lastColumn &&
            first->column == area.firstColumn)
            continue;
        // No cell lies within the area's columns, so the new ones go in as one block and the cells
        // to the right move only once.
        if (first == cells.end() || first->column > area.lastColumn) {
            std::vector<Cell> made;
            made.reserve(columns);
            for (int column = area.firstColumn; column <= area.lastColumn; ++column)
                made.push_back(Cell{static_cast<std::uint16_t>(column), 0, 0, defaultCellFormat});
            cells.insert(first, made.begin(), made.end());
            storedCells_ += columns;
            continue;
        }
        // Some cells are there and some are not. cellAt fills the gaps and counts the new cells
        // itself.
        for (int column = area.firstColumn; column <= area.lastColumn; ++column)
            cellAt({row, column});
    }
    const bool none = firstRow_ == 0;
    firstRow_ = none ? area.firstRow : std::min(firstRow_, area.firstRow);
    lastRow_ = none ? area.lastRow : std::max(lastRow_, area.lastRow);
    firstColumn_ = none ? area.firstColumn : std::min(firstColumn_, area.firstColumn);
    lastColumn_ = none ? area.lastColumn : std::max(lastColumn_, area.lastColumn);
    // A key holds the row above its lowest eight bits and the column, counted from 0, within them:
    // 769 is 3 * 256 + 1, which is cell B3.
    std::erase_if(formulas_, [&](const auto& entry) {
        return area.contains({static_cast<int>(entry.first >> 8), static_cast<int>(entry.first & 0xFF) + 1});
    });
}

CellValue Worksheet::value(CellPosition position) const {
    if (position.column < 1 || position.column > sheetColumns)
        return {};
    // The values live by column, apart from the cells, so reading one needs no search through the
    // row.
    return columnValues(position.column).value(position.row);
}

void Worksheet::setValue(CellPosition position, CellValue value) {
    // Comes first because it throws for a position outside the sheet, before anything changes. It
    // also gives a blank its stored cell, so that blanks count in the used area.
    cellAt(position);
    if (!formulas_.empty())
        formulas_.erase(formulaKey(position));
    columns_[static_cast<std::size_t>(position.column - 1)].set(position.row, std::move(value));
    markChanged();
}

void Worksheet::setBlank(CellPosition position) {
    setValue(position, CellValue());
}

void Worksheet::clearContents(const CellArea& area) {
    // Clamped so that the array index stays valid for areas that reach beyond the sheet. Only
    // values and formulas go; the cells remain with their formats, and the used area stays as it
    // was.
    for (int column = std::max(area.firstColumn, 1); column <= std::min(area.lastColumn, sheetColumns);
         ++column)
        columns_[static_cast<std::size_t>(column - 1)].clear(area.firstRow, area.lastRow);
    std::erase_if(formulas_, [&](const auto& entry) {
        return area.contains({static_cast<int>(entry.first >> 8), static_cast<int>(entry.first & 0xFF) + 1});
    });
    markChanged();
}

std::uint16_t Worksheet::format(CellPosition position) const {
    const Cell* cell = findCell(position);
    // Asking does not create the cell; one that is not stored has the default format.
    return cell ? cell->format : defaultCellFormat;
}

void Worksheet::setFormat(CellPosition position, std::uint16_t format) {
    cellAt(position).format = format;
    markChanged();
}

const KeptFormula* Worksheet::keptFormula(CellPosition position) const {
    if (formulas_.empty())
        return nullptr;
    auto found = formulas_.find(formulaKey(position));
    return found == formulas_.end() ? nullptr : &found->second;
}

// Must follow setValue for the same cell, which would erase the formula. An earlier formula at
// this position is replaced.
void Worksheet::keepFormula(CellPosition position, KeptFormula formula) {
    formulas_[formulaKey(position)] = std::move(formula);
}

namespace {
// The first cell of the shared, array or table formula a FORMULA record's
// tokens point to, when they are only such a pointer.
std::optional<CellPosition> groupOf(const KeptFormula& formula) {
    if (formula.records.empty())
        return std::nullopt;
    const std::vector<std::uint8_t>& data = formula.records.front().data;
    constexpr std::size_t tokens = 22;
    // Bytes 20 and 21 hold the length of the tokens, which start at 22. A pointer takes five
    // bytes: its code, then row and column in two bytes each.
    if (data.size() < tokens + 5 || (data[tokens - 2] | data[tokens - 1] << 8) < 5)
        return std::nullopt;
    if (data[tokens] != 0x01 && data[tokens] != 0x02) // ptgExp, ptgTbl
        return std::nullopt;
    // Both count from 0 in the file: after the code, 04 00 02 00 means row 5, column 3, which is
    // cell C5.
    return CellPosition{(data[tokens + 1] | data[tokens + 2] << 8) + 1,
                        (data[tokens + 3] | data[tokens + 4] << 8) + 1};
}
} // namespace

bool Worksheet::canWriteFormula(CellPosition position) const {
    const KeptFormula* formula = keptFormula(position);
    if (!formula)
        return false;
    std::optional<CellPosition> first = groupOf(*formula);
    // A formula with tokens of its own can stand alone. A pointer needs the group's first cell to
    // have its formula still, since the shared definition is kept there. Once a value is set in
    // that cell, the other members can be written only as values.
    return !first || *first == position || keptFormula(*first) != nullptr;
}

std::size_t Worksheet::formulasWrittenAsValues() const {
    std::size_t count = 0;
    for (const auto& [key, formula] : formulas_) {
        CellPosition position{static_cast<int>(key >> 8), static_cast<int>(key & 0xFF) + 1};
        count += canWriteFormula(position) ? 0 : 1;
    }
    return count;
}

void Worksheet::dropFormulasWrittenAsValues() {
    // The keys are gathered first, so that each formula is judged against the full map and no
    // entry is erased while the loop runs over it.
    std::vector<std::uint32_t> dropped;
    for (const auto& [key, formula] : formulas_)
        if (!canWriteFormula({static_cast<int>(key >> 8), static_cast<int>(key & 0xFF) + 1}))
            dropped.push_back(key);
    for (std::uint32_t key : dropped)
        formulas_.erase(key);
}

std::optional<CellArea> Worksheet::usedArea() const {
    if (firstRow_ == 0)
        return std::nullopt;
    return CellArea{firstRow_, firstColumn_, lastRow_, lastColumn_};
}

// An empty sheet gives A1, where usedArea gives nothing.
CellPosition Worksheet::lastCell() const {
    if (firstRow_ == 0)
        return {1, 1};
    return {lastRow_, lastColumn_};
}

bool Worksheet::isVerticalAlignment(int alignment) {
    return alignment == xlTop || alignment == xlCenter || alignment == xlBottom || alignment == xlJustify ||
           alignment == xlDistributed;
}

// The newest setting wins, whatever its level; the sheet's own is the fallback, with stamp 0. If
// column C is set with stamp 1 and row 5 with stamp 2, C5 follows the row until column C is set
// again with stamp 3. An alignment of 0 means not set.
int Worksheet::effectiveAlignment(const Setting& row, const Setting& column, const Cell* cell) const {
    int alignment = sheetAlignment_;
    std::uint32_t stamp = 0;
    auto take = [&](int candidate, std::uint32_t when) {
        if (candidate != 0 && when > stamp) {
            alignment = candidate;
            stamp = when;
        }
    };
    take(column.alignment, column.stamp);
    take(row.alignment, row.stamp);
    if (cell)
        take(cell->verticalAlignment, cell->alignmentStamp);
    return alignment;
}

int Worksheet::verticalAlignment(CellPosition position) const {
    auto row = rowAlignment_.find(position.row);
    return effectiveAlignment(row == rowAlignment_.end() ? Setting{} : row->second,
                              columnAlignment_.at(static_cast<std::size_t>(position.column - 1)),
                              findCell(position));
}

// Gives the alignment shared by the whole area, or nothing when it is mixed. It avoids visiting
// each empty cell, which matters for whole columns.
std::optional<int> Worksheet::verticalAlignment(const CellArea& area) const {
    std::optional<int> shared;
    bool mixed = false;
    auto meet = [&](int alignment) {
        if (!shared)
            shared = alignment;
        else if (*shared != alignment)
            mixed = true;
    };
    // The stored cells give their own; every other cell its row's or
    // column's. Counted per column, cells of rows without a setting of
    // their own tell whether any such row is left to show the column's.
    std::vector<std::pair<int, const Setting*>> rows;
    // Collects only the rows of the area that have a setting of their own.
    for (auto row = rowAlignment_.lower_bound(area.firstRow);
         row != rowAlignment_.end() && row->first <= area.lastRow; ++row)
        rows.emplace_back(row->first, &row->second);
    std::array<std::vector<int>, sheetColumns> storedRows;
    forEachCell(area, [&](CellPosition position, const Cell& cell) {
        auto found = rowAlignment_.find(position.row);
        meet(effectiveAlignment(found == rowAlignment_.end() ? Setting{} : found->second,
                                columnAlignment_[static_cast<std::size_t>(position.column - 1)], &cell));
        storedRows[static_cast<std::size_t>(position.column - 1)].push_back(position.row);
    });
    for (int column = area.firstColumn; column <= area.lastColumn && !mixed; ++column) {
        const Setting& own = columnAlignment_[static_cast<std::size_t>(column - 1)];
        const auto& stored = storedRows[static_cast<std::size_t>(column - 1)];
        // The binary search needs the row numbers in ascending order, which relies on forEachCell
        // going from top to bottom.
        auto isStored = [&](int row) { return std::binary_search(stored.begin(), stored.end(), row); };
        // Counts the rows that have neither a setting nor a stored cell in this column. With ten
        // rows, two of them set, and three stored cells of which one lies in a set row, 10 - 2 - 2
        // leaves 6. One such row is enough to bring in the column's alignment.
        std::int64_t plainRows = area.rows() - static_cast<std::int64_t>(rows.size());
        for (int row : stored)
            if (!rowAlignment_.contains(row))
                --plainRows;
        if (plainRows > 0)
            meet(effectiveAlignment({}, own, nullptr));
        for (const auto& [row, setting] : rows)
            if (!isStored(row))
                meet(effectiveAlignment(*setting, own, nullptr));
    }
    if (mixed)
        return std::nullopt;
    return shared;
}

void Worksheet::setVerticalAlignment(const CellArea& area, int alignment) {
    if (!isVerticalAlignment(alignment))
        throw std::invalid_argument("not a vertical alignment");
    // Each call gets a higher stamp than the one before, which makes it win over older settings on
    // other levels.
    Setting setting{static_cast<std::int16_t>(alignment), ++alignmentStamp_};
    auto clearCells = [&] {
        forEachCellToChange(area, [](Cell& cell) {
            cell.verticalAlignment = 0;
            cell.alignmentStamp = 0;
        });
    };
    // The sheet's alignment has no stamp, so all column, row and cell settings must be cleared, or
    // the old ones would still win over it.
    if (area.coversAllRows() && area.coversAllColumns()) {
        sheetAlignment_ = alignment;
        columnAlignment_.fill({});
        rowAlignment_.clear();
        clearCells();
    } else if (area.coversAllRows()) {
        for (int column = area.firstColumn; column <= area.lastColumn; ++column)
            columnAlignment_[static_cast<std::size_t>(column - 1)] = setting;
        clearCells();
    } else if (area.coversAllColumns()) {
        for (int row = area.firstRow; row <= area.lastRow; ++row)
            rowAlignment_[row] = setting;
        clearCells();
    } else {
        // An area that covers neither whole rows nor whole columns creates all its cells, so even
        // empty ones join the used area.
        for (int row = area.firstRow; row <= area.lastRow; ++row) {
            for (int column = area.firstColumn; column <= area.lastColumn; ++column) {
                Cell& cell = cellAt({row, column});
                cell.verticalAlignment = setting.alignment;
                cell.alignmentStamp = setting.stamp;
            }
        }
    }
    markChanged();
}

void Worksheet::setColumnWidth(int column, double width) {
    if (column < 1 || column > sheetColumns)
        throw std::out_of_range("a column outside the sheet");
    // Written as a negated range so that a width that is not a number is refused too, since its
    // comparisons are false.
    if (!(width >= 0 && width <= maximumColumnWidth))
        throw std::invalid_argument("a column width must lie between 0 and 255");
    columnWidths_[static_cast<std::size_t>(column - 1)] = width;
    markChanged();
}

// Columns in the area without any text to show keep their width. The column numbers serve as array
// indexes, so the area must lie within the sheet.
void Worksheet::autoFitColumns(const CellArea& area, const TextWidth& measure) {
    std::array<double, sheetColumns> widest{};
    // Minus one marks a column where no text was found, which a measured width of zero could not
    // do.
    widest.fill(-1);
    forEachCell(area, [&](CellPosition position, const Cell&) {
        const CellValue value = this->value(position);
        if (value.isEmpty())
            return;
        std::u16string text = displayText(value);
        if (text.empty())
            return;
        double& column = widest[static_cast<std::size_t>(position.column - 1)];
        column = std::max(column, measure(text));
    });
    double digit = measure(u"0");
    // Guards the division below; the negated form also catches a result that is not a number.
    if (!(digit > 0))
        digit = 1;
    for (int column = area.firstColumn; column <= area.lastColumn; ++column) {
        double pixels = widest[static_cast<std::size_t>(column - 1)];
        if (pixels < 0)
            continue;
        // Two pixels of air beside the margin that every column has.
        // Rounded up to hundredths, so that the text always fits.
        double width = std::ceil((pixels + 2) / digit * 100 - 1e-9) / 100;
        // With digits of 7 pixels, a text of 50 pixels gives 52 / 7 = 7.4286, rounded up to 7.43.
        // A text of 47 gives exactly 7, and the tiny amount subtracted keeps a floating-point
        // error from making it 7.01.
        columnWidths_[static_cast<std::size_t>(column - 1)] = std::min(width, maximumColumnWidth);
    }
    markChanged();
}

} // namespace excelserver
