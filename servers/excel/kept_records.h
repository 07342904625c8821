#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace excelserver {

// A record of a workbook file as it was read, for writing it back.
struct KeptRecord {
    std::uint16_t type = 0;
    std::vector<std::uint8_t> data;
};

// The cell format every cell has that was given none: the first cell
// format after the fifteen style formats, as every workbook file has it.
inline constexpr std::uint16_t defaultCellFormat = 15;

// What a workbook file's globals held that this program does not model but
// writes back as it read it: its fonts, number formats, cell formats and
// styles, and the names and sheet references its formulas use.
struct KeptGlobals {
    std::vector<KeptRecord> formats;    // FONT, FORMAT, XF, STYLE, PALETTE, in file order
    std::vector<KeptRecord> references; // SUPBOOK, EXTERNNAME, EXTERNSHEET, NAME
    // The number format code of each cell format, by its index.
    std::vector<std::u16string> numberFormats;
};

// The records of a formula cell: the FORMULA record, and what belongs to
// it after it (a shared or array formula's definition, the text result).
struct KeptFormula {
    std::vector<KeptRecord> records;
};

} // namespace excelserver
