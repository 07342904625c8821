#pragma once

#include "servers/excel/cell_value.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace excelserver {

// Whether a text fits in the cell it is to be shown in.
using FitsInCell = std::function<bool(std::u16string_view)>;

// The code of a number format that a workbook file names by number alone
// (0 "General" to 49 "@"); "General" for a number without one.
std::u16string_view builtInNumberFormat(std::uint16_t index);

// The text a cell shows for `value` in number format `code` ("0.00%",
// "yyyy-mm-dd", "#,##0.00;[Red]-#,##0.00", "General", ...), as spreadsheets
// show it: texts as they are (or in the format's text section), TRUE and
// FALSE, error names, numbers and dates as the format says. Where `fits`
// is given, a number in the general format takes as many digits as fit,
// then the scientific form, and a number that still does not fit, or one
// in any other format that does not fit, shows as "#" signs. Without it
// nothing is cut.
std::u16string formatCellValue(const CellValue& value, std::u16string_view code, bool date1904 = false,
                               const FitsInCell& fits = {});

} // namespace excelserver
