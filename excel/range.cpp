/*
 * Reads and acts on a block of cells through members looked up by name, converting the result to a
 * range or an integer where the signature promises one.
 */
#include "excel/range.h"

#include "platform/typelib/excel_library.h"

namespace excel {

namespace {
using automation::memberId;
const com::InterfaceInfo& members = typelib::excel::range;
} // namespace

Range Range::SpecialCells(std::int32_t Type, const com::Variant& Value) const {
    return Range(objectOf(method(memberId(members, "SpecialCells"), {com::Variant(Type), Value})));
}

com::Variant Range::Activate() const {
    return method(memberId(members, "Activate"));
}

std::int32_t Range::Row() const {
    return integerOf(get(memberId(members, "Row")));
}

std::int32_t Range::Column() const {
    return integerOf(get(memberId(members, "Column")));
}

com::Variant Range::Item(const com::Variant& RowIndex, const com::Variant& ColumnIndex) const {
    // The result stays a variant, unlike that of SpecialCells, so a caller wanting a Range must
    // unwrap it.
    return get(memberId(members, "Item"), {RowIndex, ColumnIndex});
}

com::Variant Range::Value2() const {
    return get(memberId(members, "Value2"));
}

} // namespace excel
