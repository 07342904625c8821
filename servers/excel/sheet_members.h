#pragma once

// Members that the application (on its active sheet) and a worksheet share.

#include "platform/com/dispatch_object.h"
#include "servers/excel/session.h"

#include <memory>

namespace excelserver {

// Cells: all cells, or one by (row, column) or by its number row by row.
com::Variant sheetCells(const std::shared_ptr<Session>& session, const std::shared_ptr<Worksheet>& sheet,
                        const com::Arguments& arguments);
void putSheetCells(const std::shared_ptr<Session>& session, const std::shared_ptr<Worksheet>& sheet,
                   const com::Arguments& arguments);
// Range(Cell1, Cell2); with `sheetFixed` it must lie on `sheet`.
com::Variant sheetRange(const std::shared_ptr<Session>& session, const std::shared_ptr<Worksheet>& sheet,
                        bool sheetFixed, const com::Arguments& arguments);
void putSheetRange(const std::shared_ptr<Session>& session, const std::shared_ptr<Worksheet>& sheet,
                   bool sheetFixed, const com::Arguments& arguments);
// Columns and Rows: all of them, or the one of that number.
com::Variant columnsOfSheet(const std::shared_ptr<Session>& session, const std::shared_ptr<Worksheet>& sheet,
                            const com::Arguments& arguments);
com::Variant rowsOfSheet(const std::shared_ptr<Session>& session, const std::shared_ptr<Worksheet>& sheet,
                         const com::Arguments& arguments);

} // namespace excelserver
