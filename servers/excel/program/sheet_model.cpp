/*
 * Presents a worksheet to Qt's views as a table, reading each cell from the sheet when a view asks
 * and keeping no copy. An edit runs from setData() through valueOfEntry() into the sheet and is
 * then announced through the session. setData() emits no dataChanged itself; cellsChanged() and
 * formatChanged() do that for the views. Qt's indexes count from 0 and cell positions from 1, and
 * positionOf() and indexOf() convert between them.
 */
#include "servers/excel/program/sheet_model.h"

#include "platform/typelib/excel_library.h"
#include "servers/excel/cell_reference.h"
#include "servers/excel/program/cell_entry.h"

namespace excelprogram {

namespace constants = typelib::excel::constants;

// The value's kind alone decides the horizontal side, and the constant alone the vertical one. A
// constant not listed here gives the bottom.
Qt::Alignment cellAlignment(const excelserver::CellValue& value, int verticalAlignment) {
    Qt::Alignment horizontal = Qt::AlignLeft;
    switch (value.kind()) {
    case excelserver::CellValue::Kind::Number:
        horizontal = Qt::AlignRight;
        break;
    case excelserver::CellValue::Kind::Boolean:
    case excelserver::CellValue::Kind::Error:
        horizontal = Qt::AlignHCenter;
        break;
    case excelserver::CellValue::Kind::Empty:
    case excelserver::CellValue::Kind::Text:
        break;
    }
    Qt::Alignment vertical = Qt::AlignBottom;
    switch (verticalAlignment) {
    case constants::xlTop:
        vertical = Qt::AlignTop;
        break;
    case constants::xlCenter:
    // Justified and distributed text is shown centred, as only top, centre and bottom are told
    // apart here.
    case constants::xlJustify:
    case constants::xlDistributed:
        vertical = Qt::AlignVCenter;
        break;
    default:
        break;
    }
    return horizontal | vertical;
}

SheetModel::SheetModel(excelserver::Session& session, std::shared_ptr<excelserver::Worksheet> sheet,
                       QObject* parent)
    : QAbstractTableModel(parent), session_(session), sheet_(std::move(sheet)) {}

int SheetModel::rowCount(const QModelIndex& parent) const {
    // Qt asks the same question about each cell as a parent; 0 says that a cell has no children,
    // as a table model must.
    return parent.isValid() ? 0 : excelserver::sheetRows;
}

int SheetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : excelserver::sheetColumns;
}

QString SheetModel::shownText(excelserver::CellPosition position, const excelserver::FitsInCell& fits) const {
    // The workbook is null once the sheet no longer belongs to one. The number format's code and
    // the date system both come from it, so such a sheet falls back to "General" and to false for
    // date1904.
    const excelserver::Workbook* workbook = sheet_->workbook();
    const std::u16string_view code =
        workbook ? workbook->numberFormat(sheet_->format(position)) : std::u16string_view(u"General");
    return QString::fromStdU16String(
        excelserver::formatCellValue(sheet_->value(position), code, workbook && workbook->date1904(), fits));
}

excelserver::CellPosition SheetModel::positionOf(const QModelIndex& index) {
    // Index (1, 1) is row 2, column 2, which is cell B2.
    return {index.row() + 1, index.column() + 1};
}

QModelIndex SheetModel::indexOf(excelserver::CellPosition position) const {
    return index(position.row - 1, position.column - 1);
}

QVariant SheetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const excelserver::CellPosition position = positionOf(index);
    switch (role) {
    case Qt::DisplayRole: {
        const excelserver::CellValue value = sheet_->value(position);
        // An invalid QVariant tells the view that there is nothing to draw, and spares the format
        // lookup for empty cells.
        if (value.isEmpty())
            return {};
        return shownText(position);
    }
    case Qt::EditRole: {
        const excelserver::CellValue value = sheet_->value(position);
        if (value.isEmpty())
            return {};
        // The number format is left out on purpose: 0.5 in format "0.00%" is displayed as 50.00%
        // but edited as the plain value, which valueOfEntry() can read back.
        return entryOfValue(value);
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(
            cellAlignment(sheet_->value(position), sheet_->verticalAlignment(position)).toInt());
    default:
        return {};
    }
}

bool SheetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // A sheet without a workbook can still be shown but takes no more edits.
    if (!index.isValid() || role != Qt::EditRole || !sheet_->workbook())
        return false;
    const excelserver::CellPosition position = positionOf(index);
    excelserver::CellValue entered = valueOfEntry(value.toString());
    // Leaving an editor without a real change neither writes the cell nor notifies anyone. Values
    // are compared, not texts, so typing "1.0" over 1 counts as no change.
    if (entered == sheet_->value(position))
        return false;
    sheet_->setValue(position, std::move(entered));
    // Every view of the sheet follows, and so do the clients' events.
    session_.notifyCellsChanged(*sheet_, excelserver::CellArea::cell(position));
    return true;
}

Qt::ItemFlags SheetModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

QVariant SheetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only the header's text is special; other roles keep Qt's defaults.
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Sections count from 0: column section 1 becomes "B", and row section 1 becomes 2.
    if (orientation == Qt::Horizontal)
        return QString::fromStdU16String(excelserver::columnLetters(section + 1));
    return section + 1;
}

void SheetModel::cellsChanged(const excelserver::CellArea& area) {
    // dataChanged takes both corners as inclusive, as the area's last row and column are. B2:C4
    // becomes indexes (1, 1) to (3, 2).
    emit dataChanged(indexOf(area.first()), indexOf({area.lastRow, area.lastColumn}),
                     {Qt::DisplayRole, Qt::EditRole, Qt::TextAlignmentRole});
}

void SheetModel::formatChanged() {
    // One signal spans the whole grid, and its last index is one less than each count because the
    // corner is inclusive. Naming the role lets views skip what depends on other roles.
    emit dataChanged(index(0, 0), index(excelserver::sheetRows - 1, excelserver::sheetColumns - 1),
                     {Qt::TextAlignmentRole});
}

} // namespace excelprogram
