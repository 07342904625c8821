#pragma once

#include "servers/excel/workbook.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace excelserver {

// Reads an Excel 97 or later workbook (BIFF8 in an OLE2 compound file):
// its worksheets, cell values (numbers, texts, logical values, error values,
// formulas' last results, blanks), column widths, the active sheet and each
// sheet's active cell. Every failure throws ExcelError with a description
// that names the file.
std::shared_ptr<Workbook> readWorkbookFile(const std::filesystem::path& file);

// The same from the bytes of a file; `fullName` names it in descriptions and
// becomes the workbook's full name, `name` its name.
std::shared_ptr<Workbook> readWorkbook(std::span<const std::uint8_t> file, const std::u16string& name,
                                       const std::u16string& fullName);

// From the workbook stream alone, taken out of its container.
std::shared_ptr<Workbook> readWorkbookStream(std::span<const std::uint8_t> stream, const std::u16string& name,
                                             const std::u16string& fullName);

} // namespace excelserver
