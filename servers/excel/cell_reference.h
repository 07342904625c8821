#pragma once

#include "servers/excel/cell_area.h"

#include <optional>
#include <string>
#include <string_view>

namespace excelserver {

// A reference written as text: "A1", "$B$2:D3", "C:C", "2:5", optionally
// after a sheet ("Sheet1!A1", "'My sheet'!A1") and a workbook
// ("[xl.xls]Sheet1!A1").
struct CellReference {
    std::u16string workbook; // empty when not given
    std::u16string sheet;    // empty when not given
    CellArea area;
};

// Nullopt when the text is not a reference or names cells outside the sheet.
std::optional<CellReference> parseCellReference(std::u16string_view text);

// "A", "Z", "AA", ... "IV".
std::u16string columnLetters(int column);

enum class ReferenceStyle { A1, R1C1 };

// An area written as its address: "$A$1", "$A$1:$D$3", "$A:$D", "$1:$3";
// in R1C1 style "R1C1:R3C4", relative parts counted from `origin`.
std::u16string formatAddress(const CellArea& area, bool rowAbsolute, bool columnAbsolute,
                             ReferenceStyle style, CellPosition origin = {});

} // namespace excelserver
