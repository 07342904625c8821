/*
 * Walks Word's table objects from the collection down to a cell's range or a row's or column's
 * shading. Each step asks Word for an object and wraps the result in the matching class, while
 * counts come back as plain integers. Nothing is cached, so each call goes to Word again.
 */
#include "word/tables.h"

#include "platform/typelib/word_library.h"

namespace word {

using automation::byRef;
using automation::memberId;

namespace ids = typelib::word;

void Shading::setTexture(std::int32_t texture) const {
    put(memberId(ids::shading, "Texture"), texture);
}

Range Cell::Range() const {
    return word::Range(objectOf(get(memberId(ids::cell, "Range"))));
}

void Cell::Select() const {
    method(memberId(ids::cell, "Select"));
}

Shading Row::Shading() const {
    return word::Shading(objectOf(get(memberId(ids::row, "Shading"))));
}

Shading Column::Shading() const {
    return word::Shading(objectOf(get(memberId(ids::column, "Shading"))));
}

std::int32_t Rows::Count() const {
    return integerOf(get(memberId(ids::rows, "Count")));
}

// The index reaches Word unchanged and Word counts from 1: with a Count() of 3, the valid rows are
// 1, 2 and 3.
Row Rows::Item(std::int32_t Index) const {
    return Row(objectOf(method(memberId(ids::rows, "Item"), {com::Variant(Index)})));
}

std::int32_t Columns::Count() const {
    return integerOf(get(memberId(ids::columns, "Count")));
}

Column Columns::Item(std::int32_t Index) const {
    return Column(objectOf(method(memberId(ids::columns, "Item"), {com::Variant(Index)})));
}

Columns Table::Columns() const {
    return word::Columns(objectOf(get(memberId(ids::table, "Columns"))));
}

Rows Table::Rows() const {
    return word::Rows(objectOf(get(memberId(ids::table, "Rows"))));
}

// The row goes first, then the column, both counted from 1. The parameters hide the classes Row
// and Column in here.
Cell Table::Cell(std::int32_t Row, std::int32_t Column) const {
    return word::Cell(
        objectOf(method(memberId(ids::table, "Cell"), {com::Variant(Row), com::Variant(Column)})));
}

// Arguments are positional and must keep this order. The last two travel by reference, so the
// caller needs real variants, not temporaries, that live until the call returns.
Table Tables::Add(const word::Range& Range, std::int32_t NumRows, std::int32_t NumColumns,
                  com::Variant& DefaultTableBehavior, com::Variant& AutoFitBehavior) const {
    return Table(objectOf(method(memberId(ids::tables, "Add"),
                                 {Range.variant(), com::Variant(NumRows), com::Variant(NumColumns),
                                  byRef(DefaultTableBehavior), byRef(AutoFitBehavior)})));
}

Table Tables::Item(std::int32_t Index) const {
    return Table(objectOf(method(memberId(ids::tables, "Item"), {com::Variant(Index)})));
}

} // namespace word
