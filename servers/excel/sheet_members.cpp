/*
 * Turns the arguments of a Cells, Range, Columns or Rows call into an area of a sheet, then either
 * wraps that area in a range object or writes a value into it. The getters hand out an object and
 * read no cell values themselves. The setters pass the value to assignValues and then tell the
 * session which cells changed.
 */
#include "servers/excel/sheet_members.h"

#include "servers/excel/objects.h"
#include "servers/excel/range_object.h"
#include "servers/excel/value_conversion.h"

#include <string>

namespace excelserver {

com::Variant sheetCells(const std::shared_ptr<Session>& session, const std::shared_ptr<Worksheet>& sheet,
                        const com::Arguments& arguments) {
    return com::Variant(makeRangeObject(session, sheet, cellsArea(CellArea::wholeSheet(), arguments)));
}

void putSheetCells(const std::shared_ptr<Session>& session, const std::shared_ptr<Worksheet>& sheet,
                   const com::Arguments& arguments) {
    // Worked out once, so that the cells written and the cells reported to the session are the
    // same.
    CellArea area = cellsArea(CellArea::wholeSheet(), arguments);
    assignValues(*sheet, area, arguments.putValue());
    // Comes after the write: when assignValues throws, no change is reported.
    session->notifyCellsChanged(*sheet, area);
}

com::Variant sheetRange(const std::shared_ptr<Session>& session, const std::shared_ptr<Worksheet>& sheet,
                        bool sheetFixed, const com::Arguments& arguments) {
    // With sheetFixed false the arguments may lead to another sheet, so from here on target.sheet
    // counts and not sheet.
    RangeTarget target = rangeOfArguments(*session, sheet, sheetFixed, arguments);
    return com::Variant(makeRangeObject(session, target.sheet, target.area));
}

void putSheetRange(const std::shared_ptr<Session>& session, const std::shared_ptr<Worksheet>& sheet,
                   bool sheetFixed, const com::Arguments& arguments) {
    RangeTarget target = rangeOfArguments(*session, sheet, sheetFixed, arguments);
    assignValues(*target.sheet, target.area, arguments.putValue());
    session->notifyCellsChanged(*target.sheet, target.area);
}

com::Variant columnsOfSheet(const std::shared_ptr<Session>& session, const std::shared_ptr<Worksheet>& sheet,
                            const com::Arguments& arguments) {
    if (arguments.isOmitted(0))
        return com::Variant(makeRangeObject(session, sheet, CellArea::wholeSheet(), RangeShape::Columns));
    std::int32_t column = arguments.integer(0);
    if (column < 1 || column > sheetColumns)
        arguments.fail(applicationError, "has no column " + std::to_string(column));
    // The area is first row, first column, last row, last column: column 3 gives {1, 3, sheetRows,
    // 3}.
    return com::Variant(makeRangeObject(session, sheet, {1, column, sheetRows, column}, RangeShape::Columns));
}

com::Variant rowsOfSheet(const std::shared_ptr<Session>& session, const std::shared_ptr<Worksheet>& sheet,
                         const com::Arguments& arguments) {
    if (arguments.isOmitted(0))
        return com::Variant(makeRangeObject(session, sheet, CellArea::wholeSheet(), RangeShape::Rows));
    std::int32_t row = arguments.integer(0);
    if (row < 1 || row > sheetRows)
        arguments.fail(applicationError, "has no row " + std::to_string(row));
    // Row 5 gives {5, 1, 5, sheetColumns}; the shape marks the range as one of rows rather than of
    // cells.
    return com::Variant(makeRangeObject(session, sheet, {row, 1, row, sheetColumns}, RangeShape::Rows));
}

} // namespace excelserver
