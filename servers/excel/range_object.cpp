/*
 * Answers the automation calls made on a range of cells. A range object is an area on one sheet
 * plus a shape that tells whether it counts and indexes by cell, column or row. Calls reach the
 * handlers through the table in bindings(). A handler checks that the sheet's workbook is still
 * open, works out the area from the arguments, then reads or changes the sheet. After a change to
 * values or formats it tells the session, which passes the news to its observers. Handlers that
 * answer with a range make a new object sharing the same session and sheet, so the area of an
 * existing one stays fixed.
 */
#include "servers/excel/range_object.h"

#include "platform/com/text.h"
#include "servers/excel/cell_reference.h"
#include "servers/excel/value_conversion.h"

#include <string>

namespace excelserver {

namespace {

using namespace typelib::excel::constants;
using Binding = RangeObject::Binding;
// The constructor and the binding table both take the interface from here, so the member ids in
// the table belong to the interface that the object is built with.
constexpr const com::InterfaceInfo& info = typelib::excel::range;

std::string number(std::int64_t value) {
    return std::to_string(value);
}

// A column given as a number or as letters ("B").
std::int64_t columnIndex(const com::Arguments& arguments, std::size_t index) {
    // A text goes through the cell reference parser with row 1 added: "B" becomes "B1", whose
    // first column is 2. Anything else is read as an integer.
    const com::Variant* given = arguments.find(index);
    if (given && given->type() == com::VarType::BStr) {
        auto reference = parseCellReference(given->string() + u"1");
        // A text that names a sheet, such as "Sheet2!B", would parse as well, but a column index
        // cannot leave the range's own sheet. The code relies on fail not returning, here and
        // below, since the reference is dereferenced next.
        if (!reference || !reference->sheet.empty())
            arguments.fail(applicationError, "cannot read '" + com::utf8(given->string()) + "' as a column");
        return reference->area.firstColumn;
    }
    return arguments.integer(index);
}

// Takes 64-bit numbers so that the bounds are tested on the full result of the caller's
// arithmetic. The narrowing to int comes only after the test.
CellArea checkedCell(const com::Arguments& arguments, std::int64_t row, std::int64_t column) {
    if (row < 1 || row > sheetRows || column < 1 || column > sheetColumns)
        arguments.fail(applicationError, "names a cell outside the sheet (row " + number(row) + ", column " +
                                             number(column) + ")");
    return CellArea::cell({static_cast<int>(row), static_cast<int>(column)});
}

} // namespace

// Indexes count from the base's first cell and may run past its edges; only the sheet limits them.
// In B2:D4, (2, 3) gives row 2+2-1=3 and column 2+3-1=4, which is D3, while (5, 1) gives B6, below
// the base.
CellArea cellsArea(const CellArea& base, const com::Arguments& arguments) {
    bool hasRow = !arguments.isOmitted(0);
    bool hasColumn = !arguments.isOmitted(1);
    if (!hasRow && !hasColumn)
        return base;
    // A column without a row means the first row of the base.
    if (hasColumn) {
        std::int64_t row = hasRow ? arguments.integer(0) : 1;
        return checkedCell(arguments, base.firstRow + row - 1,
                           base.firstColumn + columnIndex(arguments, 1) - 1);
    }
    // Unlike a row or column offset, a single index below 1 is refused here, before the division
    // and remainder, which would round towards zero for negative numbers.
    std::int64_t index = arguments.integer(0);
    if (index < 1)
        arguments.fail(applicationError, "counts cells from 1, not from " + number(index));
    // Counts along a row first, then down. In B2:D4, three columns wide, index 5 gives row 2+4/3=3
    // and column 2+4%3=3, which is C3. Index 10 goes on below the base, to B5.
    return checkedCell(arguments, base.firstRow + (index - 1) / base.columns(),
                       base.firstColumn + (index - 1) % base.columns());
}

// Resolves each argument on its own, joins the two areas if there is a second, and checks the
// sheet last. The result holds a plain pointer to the session, so it must not outlive it.
RangeTarget rangeOfArguments(const Session& session, const std::shared_ptr<Worksheet>& sheet, bool sheetFixed,
                             const com::Arguments& arguments) {
    // Turns one argument into a target, either from a range object or from a text. Both ways end
    // in a sheet and an area, so the code after it need not know which was given.
    auto resolve = [&](std::size_t index) -> RangeTarget {
        std::string parameter(arguments.member().parameter(index));
        const com::Variant& given = arguments.value(index);
        if (given.isObject()) {
            // Asking for the private interface tells this program's own ranges from other objects.
            // An object that does not answer it is a type mismatch.
            auto identity = com::ComPtr<com::IUnknown>(given.unknown()).query<IRangeIdentity>();
            if (!identity)
                arguments.fail(com::DISP_E_TYPEMISMATCH,
                               "needs a range or a reference such as \"A1\" for " + parameter);
            RangeTarget target = identity->rangeTarget();
            // Sheets and areas have a meaning only within their own session, so a range of another
            // one is refused.
            if (target.session != &session)
                arguments.fail(applicationError, "was given a range of another Excel for " + parameter);
            // A range object keeps its sheet alive after the workbook is closed, so holding a
            // sheet does not prove that it can still be used.
            if (!target.sheet->workbook())
                arguments.fail(applicationError, "was given a range of a closed workbook for " + parameter);
            return target;
        }
        std::u16string text = arguments.text(index);
        auto reference = parseCellReference(text);
        if (!reference)
            arguments.fail(applicationError, "cannot read '" + com::utf8(text) + "' as a reference to cells");
        // A text without a sheet name keeps the sheet passed in; the block below replaces it when
        // the text names one.
        RangeTarget target{&session, sheet, reference->area};
        // A sheet name without a workbook name is looked up in the workbook of the passed sheet,
        // not in the active workbook.
        if (!reference->sheet.empty()) {
            std::shared_ptr<Workbook> workbook;
            if (reference->workbook.empty()) {
                workbook = workbookOf(session, *sheet);
            } else {
                // Workbook names are compared without regard to case, among the open workbooks of
                // this session only.
                for (const auto& open : session.workbooks())
                    if (com::equalsIgnoringCase(reference->workbook, open->name()))
                        workbook = open;
                if (!workbook)
                    arguments.fail(applicationError,
                                   "found no open workbook named '" + com::utf8(reference->workbook) + "'");
            }
            // The conditional covers a missing workbook too, so both that case and an unknown
            // sheet name end in the same error.
            target.sheet = workbook ? workbook->findSheet(reference->sheet) : nullptr;
            if (!target.sheet)
                arguments.fail(applicationError,
                               "found no sheet named '" + com::utf8(reference->sheet) + "'");
        }
        return target;
    };
    RangeTarget target = resolve(0);
    if (!arguments.isOmitted(1)) {
        // The second argument is resolved against the passed sheet, not against the sheet the
        // first one named. Range("Sheet2!A1", "B2") called on Sheet1 therefore fails the test
        // below.
        RangeTarget second = resolve(1);
        if (second.sheet != target.sheet)
            arguments.fail(applicationError, "was given Cell1 and Cell2 on different sheets");
        target.area = CellArea::spanning(target.area, second.area);
    }
    // Tested after the join: both parts share one sheet by then, so one comparison covers them.
    if (sheetFixed && target.sheet != sheet)
        arguments.fail(applicationError, "names cells of another sheet");
    return target;
}

RangeObject::RangeObject(std::shared_ptr<Session> session, std::shared_ptr<Worksheet> sheet,
                         const CellArea& area, RangeShape shape)
    : DispatchObject(info), session_(std::move(session)), sheet_(std::move(sheet)), area_(area),
      shape_(shape) {}

com::ComPtr<com::IDispatch> makeRangeObject(std::shared_ptr<Session> session,
                                            std::shared_ptr<Worksheet> sheet, const CellArea& area,
                                            RangeShape shape) {
    return com::makeObject<RangeObject>(std::move(session), std::move(sheet), area, shape);
}

// The table is built on the first call and lives as long as the program, so the span stays valid.
// An entry with one handler has no put side. Value and Value2 share their handlers, so they give
// the same results; a new member needs an entry here as well as its method.
std::span<const Binding> RangeObject::bindings() {
    static const Binding table[] = {
        {com::memberId(info, "_Default"), &RangeObject::defaultMember, &RangeObject::putDefaultMember},
        {com::memberId(info, "Value"), &RangeObject::value, &RangeObject::putValue},
        {com::memberId(info, "VerticalAlignment"), &RangeObject::verticalAlignment,
         &RangeObject::putVerticalAlignment},
        {com::memberId(info, "Columns"), &RangeObject::columns},
        {com::memberId(info, "Rows"), &RangeObject::rows},
        {com::memberId(info, "AutoFit"), &RangeObject::autoFit},
        {com::memberId(info, "Count"), &RangeObject::count},
        {com::memberId(info, "Address"), &RangeObject::address},
        {com::memberId(info, "Cells"), &RangeObject::cells, &RangeObject::putCells},
        {com::memberId(info, "ColumnWidth"), &RangeObject::columnWidth, &RangeObject::putColumnWidth},
        {com::memberId(info, "Worksheet"), &RangeObject::worksheet},
        {com::memberId(info, "Text"), &RangeObject::text},
        {com::memberId(info, "ClearContents"), &RangeObject::clearContents},
        {com::memberId(info, "Item"), &RangeObject::item, &RangeObject::putItem},
        {com::memberId(info, "Column"), &RangeObject::column},
        {com::memberId(info, "Row"), &RangeObject::row},
        {com::memberId(info, "Activate"), &RangeObject::activate},
        {com::memberId(info, "SpecialCells"), &RangeObject::specialCells},
        {com::memberId(info, "Value2"), &RangeObject::value, &RangeObject::putValue},
    };
    return table;
}

// The gate to the sheet for the handlers. Several call it just for the check and drop the result,
// so that a range of a closed workbook fails with a clear message instead of answering from a
// detached sheet.
Worksheet& RangeObject::sheet(const com::Arguments& arguments) const {
    if (!sheet_->workbook())
        arguments.fail(applicationError, "cannot be used: the workbook of sheet '" +
                                             com::utf8(sheet_->name()) + "' was closed");
    return *sheet_;
}

// The new range lies on the same sheet, so the area passed in must already be within the sheet's
// bounds.
com::Variant RangeObject::rangeOf(const CellArea& area, RangeShape shape) const {
    return com::Variant(makeRangeObject(session_, sheet_, area, shape));
}

// Limits work that goes cell by cell. Call it before the first change, so that a refused call
// leaves the sheet as it was.
void RangeObject::checkSize(const com::Arguments& arguments) const {
    if (area_.cellCount() > maximumCellsAtOnce)
        arguments.fail(com::E_OUTOFMEMORY, "cannot work on " + number(area_.cellCount()) +
                                               " cells one by one; use whole columns or rows");
}

// Reports the whole area of this range. Handlers that write to just a part of it notify the
// session themselves with that part.
void RangeObject::changed() {
    session_->notifyCellsChanged(*sheet_, area_);
}

// The part that Item names: with one index, the n-th cell, column or row
// by the range's shape; with two, a cell.
CellArea RangeObject::part(const com::Arguments& arguments) const {
    // The shape matters only for a single index. Two indexes, a column without a row, or no index
    // at all follow the cell rules even on a Columns or Rows range.
    if (shape_ == RangeShape::Cells || !arguments.isOmitted(1) || arguments.isOmitted(0))
        return cellsArea(area_, arguments);
    std::int64_t index = arguments.integer(0);
    if (shape_ == RangeShape::Columns) {
        // For the columns of B2:D4, index 2 gives column 2+2-1=3, so the part is C2:C4: the rows
        // stay those of the range. An index past the last column is allowed up to the sheet's
        // edge.
        std::int64_t column = area_.firstColumn + index - 1;
        if (index < 1 || column > sheetColumns)
            arguments.fail(applicationError, "has no column " + number(index));
        return {area_.firstRow, static_cast<int>(column), area_.lastRow, static_cast<int>(column)};
    }
    // The same for rows: index 3 of the rows of B2:D4 gives row 2+3-1=4, so the part is B4:D4.
    std::int64_t row = area_.firstRow + index - 1;
    if (index < 1 || row > sheetRows)
        arguments.fail(applicationError, "has no row " + number(index));
    return {static_cast<int>(row), area_.firstColumn, static_cast<int>(row), area_.lastColumn};
}

// Without an index the default member reads as Value, giving the contents; with one it reads as
// Item, giving a range object.
com::Variant RangeObject::defaultMember(com::Arguments& arguments) {
    if (arguments.isOmitted(0) && arguments.isOmitted(1))
        return valuesOf(sheet(arguments), area_);
    return item(arguments);
}

void RangeObject::putDefaultMember(com::Arguments& arguments) {
    if (arguments.isOmitted(0) && arguments.isOmitted(1))
        putValue(arguments);
    else
        putItem(arguments);
}

com::Variant RangeObject::value(com::Arguments& arguments) {
    return valuesOf(sheet(arguments), area_);
}

// The notification follows the assignment, as observers are told of changes already made. If the
// assignment throws, nothing is reported.
void RangeObject::putValue(com::Arguments& arguments) {
    assignValues(sheet(arguments), area_, arguments.putValue());
    changed();
}

// An empty result from the sheet becomes Null, which a client can tell apart from any alignment
// number.
com::Variant RangeObject::verticalAlignment(com::Arguments& arguments) {
    auto alignment = sheet(arguments).verticalAlignment(area_);
    return alignment ? com::Variant(static_cast<std::int32_t>(*alignment)) : com::Variant::null();
}

void RangeObject::putVerticalAlignment(com::Arguments& arguments) {
    // The workbook, the alignment and the size are checked in turn before the sheet is touched.
    Worksheet& target = sheet(arguments);
    std::int32_t alignment = arguments.putInteger();
    if (!Worksheet::isVerticalAlignment(alignment))
        arguments.fail(applicationError, "cannot take " + number(alignment) +
                                             ": it takes xlTop (-4160), xlCenter (-4108), xlBottom (-4107), "
                                             "xlJustify (-4130) or xlDistributed (-4117)");
    // An area that covers all rows, that is whole columns, is exempt from the cell limit.
    if (!area_.coversAllRows())
        checkSize(arguments);
    target.setVerticalAlignment(area_, alignment);
    session_->notifyFormatChanged(target);
}

// Without an index the area stays the same and only the shape changes, so Count and Item then go
// by column. With an index the result is one column, still shaped as Columns: Columns(2) of B2:D4
// is C2:C4 with a Count of 1.
com::Variant RangeObject::columns(com::Arguments& arguments) {
    sheet(arguments);
    if (arguments.isOmitted(0))
        return rangeOf(area_, RangeShape::Columns);
    std::int64_t index = arguments.integer(0);
    std::int64_t column = area_.firstColumn + index - 1;
    if (index < 1 || column > sheetColumns)
        arguments.fail(applicationError, "has no column " + number(index));
    return rangeOf({area_.firstRow, static_cast<int>(column), area_.lastRow, static_cast<int>(column)},
                   RangeShape::Columns);
}

// Mirrors columns(): Rows(2) of B2:D4 is B3:D3, shaped as Rows, with a Count of 1.
com::Variant RangeObject::rows(com::Arguments& arguments) {
    sheet(arguments);
    if (arguments.isOmitted(0))
        return rangeOf(area_, RangeShape::Rows);
    std::int64_t index = arguments.integer(0);
    std::int64_t row = area_.firstRow + index - 1;
    if (index < 1 || row > sheetRows)
        arguments.fail(applicationError, "has no row " + number(index));
    return rangeOf({static_cast<int>(row), area_.firstColumn, static_cast<int>(row), area_.lastColumn},
                   RangeShape::Rows);
}

com::Variant RangeObject::autoFit(com::Arguments& arguments) {
    Worksheet& target = sheet(arguments);
    // A Columns range is accepted whatever rows it covers, a plain range only when it is made of
    // whole columns. Widths come from the session's text measure, and a range covering the entire
    // sheet takes this branch too.
    if (shape_ == RangeShape::Columns || (shape_ == RangeShape::Cells && area_.coversAllRows())) {
        target.autoFitColumns(area_, session_->measure());
        session_->notifyFormatChanged(target);
        return com::Variant(true);
    }
    // Every row has the grid's one height: fitted already.
    if (shape_ == RangeShape::Rows || area_.coversAllColumns())
        return com::Variant(true);
    arguments.fail(applicationError,
                   "works on whole columns or rows: call it on the range's Columns or Rows");
}

// The same area counts differently by shape: B2:D5 has 12 cells, 3 columns or 4 rows.
com::Variant RangeObject::count(com::Arguments& arguments) {
    sheet(arguments);
    switch (shape_) {
    case RangeShape::Columns:
        return com::Variant(static_cast<std::int32_t>(area_.columns()));
    case RangeShape::Rows:
        return com::Variant(static_cast<std::int32_t>(area_.rows()));
    case RangeShape::Cells:
        break;
    }
    return com::Variant(static_cast<std::int32_t>(area_.cellCount()));
}

com::Variant RangeObject::address(com::Arguments& arguments) {
    Worksheet& target = sheet(arguments);
    bool rowAbsolute = arguments.boolean(0, true);
    bool columnAbsolute = arguments.boolean(1, true);
    std::int32_t style = arguments.integer(2, xlA1);
    if (style != xlA1 && style != xlR1C1)
        arguments.fail(applicationError,
                       "takes the reference style xlA1 (1) or xlR1C1 (-4150), not " + number(style));
    bool external = arguments.boolean(3, false);
    // Without RelativeTo the origin is A1.
    CellPosition origin{1, 1};
    if (!arguments.isOmitted(4)) {
        auto identity = arguments.object(4).query<IRangeIdentity>();
        if (!identity)
            arguments.fail(com::DISP_E_TYPEMISMATCH, "needs a range for RelativeTo");
        // Only the first cell of the RelativeTo range is used; its sheet plays no part.
        origin = identity->rangeTarget().area.first();
    }
    std::u16string text = formatAddress(area_, rowAbsolute, columnAbsolute,
                                        style == xlR1C1 ? ReferenceStyle::R1C1 : ReferenceStyle::A1, origin);
    if (!external)
        return com::Variant(text);
    // The external form puts workbook and sheet in front, as in [Book1]Sheet1!$A$1. The workbook
    // pointer can be used because sheet() has checked it.
    std::u16string prefix = u"[" + target.workbook()->name() + u"]" + target.name();
    bool plain = std::all_of(target.name().begin(), target.name().end(), [](char16_t c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
               c == u'_' || c == u'.';
    });
    if (!plain) {
        // The quotes enclose the workbook part as well, and an apostrophe inside is doubled so
        // that it does not end the name: a sheet It's in Book1 gives '[Book1]It''s'!$A$1.
        std::u16string quoted = u"'";
        for (char16_t c : prefix) {
            quoted += c;
            if (c == u'\'')
                quoted += c;
        }
        prefix = quoted + u"'";
    }
    return com::Variant(prefix + u"!" + text);
}

com::Variant RangeObject::cells(com::Arguments& arguments) {
    sheet(arguments);
    return rangeOf(cellsArea(area_, arguments));
}

// The target can lie outside this range, so observers are told of the target and not of area_.
void RangeObject::putCells(com::Arguments& arguments) {
    CellArea target = cellsArea(area_, arguments);
    assignValues(sheet(arguments), target, arguments.putValue());
    session_->notifyCellsChanged(*sheet_, target);
}

// Gives one number only if all columns agree, and Null at the first that differs from the
// leftmost.
com::Variant RangeObject::columnWidth(com::Arguments& arguments) {
    Worksheet& target = sheet(arguments);
    double width = target.columnWidth(area_.firstColumn);
    for (int column = area_.firstColumn + 1; column <= area_.lastColumn; ++column)
        if (target.columnWidth(column) != width)
            return com::Variant::null();
    return com::Variant(width);
}

void RangeObject::putColumnWidth(com::Arguments& arguments) {
    Worksheet& target = sheet(arguments);
    double width = arguments.putReal();
    // Written as a negated test so that NaN, which fails every comparison, is refused too. It
    // comes before the loop, so a bad width changes no column.
    if (!(width >= 0 && width <= maximumColumnWidth))
        arguments.fail(applicationError, "must lie between 0 and 255");
    for (int column = area_.firstColumn; column <= area_.lastColumn; ++column)
        target.setColumnWidth(column, width);
    session_->notifyFormatChanged(target);
}

com::Variant RangeObject::worksheet(com::Arguments& arguments) {
    sheet(arguments);
    return com::Variant(makeWorksheetObject(session_, sheet_));
}

// Shows the first cell only, however large the range is.
com::Variant RangeObject::text(com::Arguments& arguments) {
    return com::Variant(displayText(sheet(arguments).value(area_.first())));
}

com::Variant RangeObject::clearContents(com::Arguments& arguments) {
    sheet(arguments).clearContents(area_);
    changed();
    return com::Variant(true);
}

// The part keeps this range's shape, so an item taken from Columns still counts as a column.
com::Variant RangeObject::item(com::Arguments& arguments) {
    sheet(arguments);
    return rangeOf(part(arguments), shape_);
}

// Writes to the part that item() would return for the same indexes; like putCells, it reports just
// that part.
void RangeObject::putItem(com::Arguments& arguments) {
    CellArea target = part(arguments);
    assignValues(sheet(arguments), target, arguments.putValue());
    session_->notifyCellsChanged(*sheet_, target);
}

com::Variant RangeObject::column(com::Arguments& arguments) {
    sheet(arguments);
    return com::Variant(static_cast<std::int32_t>(area_.firstColumn));
}

com::Variant RangeObject::row(com::Arguments& arguments) {
    sheet(arguments);
    return com::Variant(static_cast<std::int32_t>(area_.firstRow));
}

// Does not switch sheets: the sheet must be active beforehand. The first cell of the range becomes
// the active cell.
com::Variant RangeObject::activate(com::Arguments& arguments) {
    Worksheet& target = sheet(arguments);
    if (!session_->isActiveSheet(target)) {
        std::string where =
            "sheet '" + com::utf8(target.name()) + "' of '" + com::utf8(target.workbook()->name()) + "'";
        arguments.fail(applicationError,
                       "cannot activate " + com::utf8(formatAddress(area_, true, true, ReferenceStyle::A1)) +
                           " on " + where +
                           ": only a cell of the active sheet of the active workbook can be "
                           "activated");
    }
    target.setActiveCell(area_.first());
    return com::Variant(true);
}

// The last cell is asked of the whole sheet, so the answer does not depend on this range's area.
com::Variant RangeObject::specialCells(com::Arguments& arguments) {
    Worksheet& target = sheet(arguments);
    std::int32_t type = arguments.integer(0);
    if (type != xlCellTypeLastCell)
        arguments.fail(applicationError,
                       "supports only xlCellTypeLastCell (11), not the cell type " + number(type));
    return rangeOf(CellArea::cell(target.lastCell()));
}

} // namespace excelserver
