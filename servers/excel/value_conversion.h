#pragma once

#include "platform/com/variant.h"
#include "servers/excel/cell_value.h"
#include "servers/excel/worksheet.h"

#include <string_view>

namespace excelserver {

// The most cells one call reads or writes value by value.
inline constexpr std::int64_t maximumCellsAtOnce = std::int64_t{1} << 22;

// A cell's value as automation hands it out: a double, a string, a
// Boolean, the error value 0x800A0000 + 2000..2042, or the empty value.
com::Variant toVariant(const CellValue& value);

// The value a cell takes for an automation value; fails with
// com::DispatchError for one a cell cannot hold.
CellValue toCellValue(const com::Variant& value);

// The values of an area: the value alone for one cell, else an array
// [1..rows, 1..columns].
com::Variant valuesOf(const Worksheet& sheet, const CellArea& area);

// Puts a value into every cell of the area, or an array element by element
// (a one-dimensional array into every row; cells beyond the array get #N/A).
// The empty value clears the cells. An object gives its default value.
void assignValues(Worksheet& sheet, const CellArea& area, const com::Variant& value);

} // namespace excelserver
