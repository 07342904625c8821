/*
 * Lets a client list, fetch and add the document's tables, and reach the parts of one table.
 * Tables keeps no list of its own: each call asks the model's engine again, so numbers and counts
 * follow the edits made in between. Table is bound to one QTextTable and passes through liveTable
 * before using it, then hands the same document on to the part or range it creates.
 */
#include "servers/word/tables.h"

#include "platform/typelib/word_library.h"
#include "servers/word/collection_index.h"
#include "servers/word/com_values.h"
#include "servers/word/document.h"
#include "servers/word/document_model.h"
#include "servers/word/range.h"
#include "servers/word/table_editing.h"
#include "servers/word/table_parts.h"

#include <stdexcept>

namespace wordserver {

QTextTable& liveTable(const com::ComPtr<Document>& document, const QPointer<QTextTable>& table) {
    // The result is not needed; the call comes first so that a failure it raises about the
    // document takes precedence over the one about the table.
    document->model();
    if (!table)
        throw std::runtime_error("the table has been deleted from the document");
    return *table;
}

Tables::Tables(com::ComPtr<Document> document)
    : DispatchObject(typelib::word::tables), document_(std::move(document)) {}

Tables::~Tables() = default;

std::span<const Tables::Binding> Tables::bindings() {
    using typelib::word::tables;
    // Static because the returned span only points at the array, which has to outlive the call.
    static const Binding table[] = {
        {com::memberId(tables, "Item"), &Tables::item},
        {com::memberId(tables, "Count"), &Tables::count},
        {com::memberId(tables, "Add"), &Tables::add},
    };
    return table;
}

com::Variant Tables::item(com::Arguments& arguments) {
    auto found = documentTables(document_->model().engine());
    // The result subscripts the list directly, so collectionIndex has to turn the client's number
    // into one counted from 0 and below found.size().
    QTextTable* table = found[collectionIndex(arguments, 0, found.size(), "tables")];
    return objectValue(com::makeObject<Table>(document_, table));
}

com::Variant Tables::count(com::Arguments&) {
    return com::Variant(static_cast<std::int32_t>(documentTables(document_->model().engine()).size()));
}

com::Variant Tables::add(com::Arguments& arguments) {
    // The arguments are read before addTable edits the document, so one that fails to convert
    // leaves the text as it was.
    const RangeBounds range = rangeArgument(arguments, 0, document_);
    const int rows = arguments.integer(1);
    const int columns = arguments.integer(2);
    // The behaviour arguments are accepted and left to the defaults: a table
    // of equal columns over the text width.
    arguments.integer(3, 0);
    arguments.integer(4, 0);
    QTextTable* table = addTable(document_->model(), range.start, range.end, rows, columns);
    return objectValue(com::makeObject<Table>(document_, table));
}

Table::Table(com::ComPtr<Document> document, QTextTable* table)
    : DispatchObject(typelib::word::table), document_(std::move(document)), table_(table) {}

Table::~Table() = default;

std::span<const Table::Binding> Table::bindings() {
    using typelib::word::table;
    static const Binding list[] = {
        {com::memberId(table, "Rows"), &Table::rows},
        {com::memberId(table, "Columns"), &Table::columns},
        {com::memberId(table, "Cell"), &Table::cell},
        {com::memberId(table, "Range"), &Table::range},
    };
    return list;
}

QTextTable& Table::table() const {
    return liveTable(document_, table_);
}

com::Variant Table::rows(com::Arguments&) {
    return objectValue(com::makeObject<Rows>(document_, &table()));
}

com::Variant Table::columns(com::Arguments&) {
    return objectValue(com::makeObject<Columns>(document_, &table()));
}

com::Variant Table::cell(com::Arguments& arguments) {
    QTextTable& found = table();
    const int row = arguments.integer(0);
    const int column = arguments.integer(1);
    // In a table of 2 rows and 3 columns, (2, 3) passes and becomes (1, 2) below, while (0, 1) and
    // (3, 1) fail. The code counts on fail() not returning, or the rejected numbers would go on to
    // the Cell.
    if (row < 1 || row > found.rows() || column < 1 || column > found.columns())
        arguments.fail(com::DISP_E_BADINDEX,
                       "was given the cell (" + std::to_string(row) + ", " + std::to_string(column) +
                           "), but the table has " + std::to_string(found.rows()) + " rows and " +
                           std::to_string(found.columns()) + " columns (counted from 1)");
    return objectValue(com::makeObject<Cell>(document_, &found, row - 1, column - 1));
}

com::Variant Table::range(com::Arguments&) {
    QTextTable& found = table();
    // Qt's first and last positions lie inside the table's frame. Widening by one at each end
    // takes in the marks that open and close it: 11 and 20 give the range 10 to 21.
    return objectValue(
        com::makeObject<Range>(document_, found.firstPosition() - 1, found.lastPosition() + 1));
}

} // namespace wordserver
