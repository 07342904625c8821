/*
 * Serves the rows, columns, cells and shading of a table to automation. Rows and Columns hand out
 * Row and Column objects, and these and Cell hand out a Shading for the part they stand for. The
 * objects hold the document, the table and plain indexes counted from 0, not the engine's cells.
 * Work on the table therefore begins with liveTable(), and indexes are checked against its present
 * size before cells are looked up, since the table may have changed since the object was made.
 */
#include "servers/word/table_parts.h"

#include "platform/typelib/word_library.h"
#include "servers/word/collection_index.h"
#include "servers/word/com_values.h"
#include "servers/word/document.h"
#include "servers/word/document_model.h"
#include "servers/word/range.h"
#include "servers/word/table_editing.h"
#include "servers/word/tables.h"

#include <stdexcept>

namespace wordserver {

namespace {
constexpr int smallestTexture = 0;
constexpr int largestTexture = 1000;

// A row or column may have been removed after the object was made. The message counts from 1, as
// callers do: row 2, column 0 is reported as (3, 1).
void requireWithin(const QTextTable& table, int row, int column) {
    if (row >= table.rows() || column >= table.columns())
        throw std::runtime_error("the cell (" + std::to_string(row + 1) + ", " + std::to_string(column + 1) +
                                 ") is no longer in the table");
}
} // namespace

Rows::Rows(com::ComPtr<Document> document, QTextTable* table)
    : DispatchObject(typelib::word::rows), document_(std::move(document)), table_(table) {}
Rows::~Rows() = default;

std::span<const Rows::Binding> Rows::bindings() {
    using typelib::word::rows;
    static const Binding table[] = {
        {com::memberId(rows, "Item"), &Rows::item},
        {com::memberId(rows, "Count"), &Rows::count},
    };
    return table;
}

// collectionIndex() is given the present row count as its bound. Its result is kept as an index
// from 0, to which Row::index() adds one again.
com::Variant Rows::item(com::Arguments& arguments) {
    QTextTable& table = liveTable(document_, table_);
    const auto index = collectionIndex(arguments, 0, static_cast<std::size_t>(table.rows()), "rows");
    return objectValue(com::makeObject<Row>(document_, &table, static_cast<int>(index)));
}

// Read from the table on each call, so rows added or removed since show up.
com::Variant Rows::count(com::Arguments&) {
    return com::Variant(liveTable(document_, table_).rows());
}

Columns::Columns(com::ComPtr<Document> document, QTextTable* table)
    : DispatchObject(typelib::word::columns), document_(std::move(document)), table_(table) {}
Columns::~Columns() = default;

std::span<const Columns::Binding> Columns::bindings() {
    using typelib::word::columns;
    static const Binding table[] = {
        {com::memberId(columns, "Item"), &Columns::item},
        {com::memberId(columns, "Count"), &Columns::count},
    };
    return table;
}

// Works as Rows::item() does, bounded by the number of columns.
com::Variant Columns::item(com::Arguments& arguments) {
    QTextTable& table = liveTable(document_, table_);
    const auto index = collectionIndex(arguments, 0, static_cast<std::size_t>(table.columns()), "columns");
    return objectValue(com::makeObject<Column>(document_, &table, static_cast<int>(index)));
}

com::Variant Columns::count(com::Arguments&) {
    return com::Variant(liveTable(document_, table_).columns());
}

Row::Row(com::ComPtr<Document> document, QTextTable* table, int index)
    : DispatchObject(typelib::word::row), document_(std::move(document)), table_(table), index_(index) {}
Row::~Row() = default;

std::span<const Row::Binding> Row::bindings() {
    using typelib::word::row;
    static const Binding table[] = {
        {com::memberId(row, "Shading"), &Row::shading},
        {com::memberId(row, "Index"), &Row::index},
    };
    return table;
}

// The row must still exist when its shading is asked for. Column 0 only fills the second place in
// the check, as a row has no column of its own.
com::Variant Row::shading(com::Arguments&) {
    QTextTable& table = liveTable(document_, table_);
    requireWithin(table, index_, 0);
    return objectValue(com::makeObject<Shading>(document_, &table, CellScope{CellScope::Row, index_, 0}));
}

// This is the number the object was made with. The object stands for a place and not for
// particular content: after a row is inserted above, it refers to whichever row now has that
// number.
com::Variant Row::index(com::Arguments&) {
    return com::Variant(index_ + 1);
}

Column::Column(com::ComPtr<Document> document, QTextTable* table, int index)
    : DispatchObject(typelib::word::column), document_(std::move(document)), table_(table), index_(index) {}
Column::~Column() = default;

std::span<const Column::Binding> Column::bindings() {
    using typelib::word::column;
    static const Binding table[] = {
        {com::memberId(column, "Shading"), &Column::shading},
        {com::memberId(column, "Index"), &Column::index},
    };
    return table;
}

// The counterpart of Row::shading(), with row 0 filling the unused place.
com::Variant Column::shading(com::Arguments&) {
    QTextTable& table = liveTable(document_, table_);
    requireWithin(table, 0, index_);
    return objectValue(com::makeObject<Shading>(document_, &table, CellScope{CellScope::Column, 0, index_}));
}

com::Variant Column::index(com::Arguments&) {
    return com::Variant(index_ + 1);
}

Cell::Cell(com::ComPtr<Document> document, QTextTable* table, int row, int column)
    : DispatchObject(typelib::word::cell), document_(std::move(document)), table_(table), row_(row),
      column_(column) {}
Cell::~Cell() = default;

std::span<const Cell::Binding> Cell::bindings() {
    using typelib::word::cell;
    static const Binding table[] = {
        {com::memberId(cell, "Range"), &Cell::range},
        {com::memberId(cell, "Select"), &Cell::select},
        {com::memberId(cell, "RowIndex"), &Cell::rowIndex},
        {com::memberId(cell, "ColumnIndex"), &Cell::columnIndex},
        {com::memberId(cell, "Shading"), &Cell::shading},
    };
    return table;
}

// The way to the engine's cell for range(), select() and shading(). It looks the cell up anew each
// time and throws when the row or column has gone.
QTextTableCell Cell::cell() const {
    QTextTable& table = liveTable(document_, table_);
    requireWithin(table, row_, column_);
    return table.cellAt(row_, column_);
}

// The range ends before the cell's end mark, so replacing its text leaves the cell itself in
// place.
com::Variant Cell::range(com::Arguments&) {
    QTextTableCell found = cell();
    return objectValue(com::makeObject<Range>(document_, cellContentStart(found), cellContentEnd(found)));
}

// Sets the selection in the document's model, the same one that the Selection object reads and
// moves.
com::Variant Cell::select(com::Arguments&) {
    QTextTableCell found = cell();
    document_->model().select(cellContentStart(found), cellContentEnd(found));
    return {};
}

com::Variant Cell::rowIndex(com::Arguments&) {
    return com::Variant(row_ + 1);
}

com::Variant Cell::columnIndex(com::Arguments&) {
    return com::Variant(column_ + 1);
}

com::Variant Cell::shading(com::Arguments&) {
    // Called for its checks alone. They must come before the table's pointer is handed on below.
    cell();
    return objectValue(
        com::makeObject<Shading>(document_, table_.data(), CellScope{CellScope::Cell, row_, column_}));
}

// Keeps the scope and not a list of cells, so a Shading held for a while covers the row or column
// as it is when used.
Shading::Shading(com::ComPtr<Document> document, QTextTable* table, CellScope scope)
    : DispatchObject(typelib::word::shading), document_(std::move(document)), table_(table), scope_(scope) {}
Shading::~Shading() = default;

std::span<const Shading::Binding> Shading::bindings() {
    using typelib::word::shading;
    static const Binding table[] = {
        {com::memberId(shading, "Texture"), &Shading::texture, &Shading::putTexture},
    };
    return table;
}

// Turns the scope into cells of the table as it is now; a row that has gained a column includes
// the new cell. Only the index that the kind uses matters, and the other is passed as 0 in the
// check. The result has at least one cell, because a scope outside the table throws first.
std::vector<QTextTableCell> Shading::cells() const {
    QTextTable& table = liveTable(document_, table_);
    std::vector<QTextTableCell> cells;
    switch (scope_.kind) {
    case CellScope::Row:
        requireWithin(table, scope_.row, 0);
        // A merged cell is returned for each place it covers, so it can be listed more than once.
        for (int column = 0; column < table.columns(); ++column)
            cells.push_back(table.cellAt(scope_.row, column));
        break;
    case CellScope::Column:
        requireWithin(table, 0, scope_.column);
        for (int row = 0; row < table.rows(); ++row)
            cells.push_back(table.cellAt(row, scope_.column));
        break;
    case CellScope::Cell:
        requireWithin(table, scope_.row, scope_.column);
        cells.push_back(table.cellAt(scope_.row, scope_.column));
        break;
    }
    return cells;
}

// One answer for all the cells covered: their texture if they agree, otherwise wdUndefined. A row
// with 200, 200 and 0 gives wdUndefined.
com::Variant Shading::texture(com::Arguments&) {
    // Taking the front relies on cells() never returning an empty list.
    auto covered = cells();
    const int first = cellTexture(covered.front());
    for (const auto& cell : covered)
        if (cellTexture(cell) != first)
            return com::Variant(typelib::word::constants::wdUndefined);
    return com::Variant(first);
}

// The range is checked before the first cell is touched, so a refused value changes nothing. 0 and
// 1000 are both accepted.
void Shading::putTexture(com::Arguments& arguments) {
    const int texture = arguments.putInteger();
    if (texture < smallestTexture || texture > largestTexture)
        arguments.fail(com::E_INVALIDARG,
                       "was given the texture " + std::to_string(texture) +
                           "; it takes 0 to 1000, tenths of a per cent (200 is 20 per cent)");
    // The list holds copies, but a QTextTableCell is a handle to its table, so setting the format
    // reaches the document.
    for (auto& cell : cells())
        setCellTexture(cell, texture);
    // setCellTexture() works on the engine without telling the model, so the change is marked
    // here, once for all the cells.
    document_->model().markChanged();
}

} // namespace wordserver
