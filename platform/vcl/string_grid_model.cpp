/*
 * Stores the texts of a grid sparsely and translates between two ways of addressing them: grid
 * addresses, which count the fixed row and column, and Qt's model indices, which start after them.
 * data() and setData() add the fixed counts, announceCell() subtracts them. Resizing keeps at
 * least one row and one column that are not fixed, and makes its changes between the begin and end
 * calls that Qt needs to keep views and selections in step.
 */
#include "platform/vcl/string_grid_model.h"

#include <algorithm>
#include <stdexcept>

namespace vcl {

namespace {
// There is no upper limit to check, since cells beyond the current counts may be stored.
void requireCellAddress(int column, int row) {
    if (column < 0 || row < 0)
        throw std::out_of_range("Grid index out of range");
}
} // namespace

// The fixed counts are clamped against the counts already raised to at least 1, which relies on
// the order the members are declared in. Asking for 5 columns with 9 fixed gives 4 fixed and 1
// ordinary.
StringGridModel::StringGridModel(int columnCount, int rowCount, int fixedColumnCount, int fixedRowCount,
                                 QObject* parent)
    : QAbstractTableModel(parent), columnCount_(std::max(columnCount, 1)), rowCount_(std::max(rowCount, 1)),
      fixedColumnCount_(std::clamp(fixedColumnCount, 0, columnCount_ - 1)),
      fixedRowCount_(std::clamp(fixedRowCount, 0, rowCount_ - 1)) {}

void StringGridModel::setGridColumnCount(int count) {
    count = std::max(count, 1);
    if (count == columnCount_)
        return;
    if (count <= fixedColumnCount_) {
        // As few columns as fixed ones: the fixed ones give way.
        beginResetModel();
        // With 3 fixed columns, a new count of 2 leaves 1 fixed and 1 ordinary. A reset is used
        // because the meaning of the remaining model columns shifts.
        fixedColumnCount_ = count - 1;
        columnCount_ = count;
        dropColumnsFrom(count);
        endResetModel();
        return;
    }
    if (count > columnCount_) {
        // The range is inclusive and leaves out the fixed columns: going from 5 to 8 columns with
        // 1 fixed announces 4 to 6.
        beginInsertColumns({}, columnCount_ - fixedColumnCount_, count - fixedColumnCount_ - 1);
        columnCount_ = count;
        endInsertColumns();
    } else {
        // Going from 5 to 3 columns with 1 fixed removes model columns 2 to 3.
        beginRemoveColumns({}, count - fixedColumnCount_, columnCount_ - fixedColumnCount_ - 1);
        columnCount_ = count;
        // Without this, the old texts would come back when the grid grows again.
        dropColumnsFrom(count);
        endRemoveColumns();
    }
}

void StringGridModel::setGridRowCount(int count) {
    count = std::max(count, 1);
    if (count == rowCount_)
        return;
    if (count <= fixedRowCount_) {
        beginResetModel();
        fixedRowCount_ = count - 1;
        rowCount_ = count;
        dropRowsFrom(count);
        endResetModel();
        return;
    }
    if (count > rowCount_) {
        beginInsertRows({}, rowCount_ - fixedRowCount_, count - fixedRowCount_ - 1);
        rowCount_ = count;
        endInsertRows();
    } else {
        beginRemoveRows({}, count - fixedRowCount_, rowCount_ - fixedRowCount_ - 1);
        rowCount_ = count;
        dropRowsFrom(count);
        endRemoveRows();
    }
}

// Rows differ in length; a shorter one is left alone, as resizing would lengthen it.
void StringGridModel::dropColumnsFrom(int column) {
    for (std::vector<QString>& row : rows_) {
        if (static_cast<int>(row.size()) > column)
            row.resize(static_cast<std::size_t>(column));
    }
}

void StringGridModel::dropRowsFrom(int row) {
    if (static_cast<int>(rows_.size()) > row)
        rows_.resize(static_cast<std::size_t>(row));
}

QString StringGridModel::cell(int column, int row) const {
    requireCellAddress(column, row);
    const auto rowIndex = static_cast<std::size_t>(row);
    const auto columnIndex = static_cast<std::size_t>(column);
    if (rowIndex >= rows_.size() || columnIndex >= rows_[rowIndex].size())
        return {};
    return rows_[rowIndex][columnIndex];
}

// Storage grows just far enough: writing column 3 of row 2 into an empty model makes three rows,
// the first two empty and the last with four cells.
void StringGridModel::setCell(int column, int row, const QString& text) {
    requireCellAddress(column, row);
    const auto rowIndex = static_cast<std::size_t>(row);
    const auto columnIndex = static_cast<std::size_t>(column);
    if (rowIndex >= rows_.size())
        rows_.resize(rowIndex + 1);
    std::vector<QString>& cells = rows_[rowIndex];
    if (columnIndex >= cells.size())
        cells.resize(columnIndex + 1);
    cells[columnIndex] = text;
    announceCell(column, row);
}

// A cell outside the counts has no model index, so it is stored without a signal.
void StringGridModel::announceCell(int column, int row) {
    if (column >= columnCount_ || row >= rowCount_)
        return;
    // The corner where fixed rows and columns meet belongs to no header section and is not
    // announced. With 1 fixed each, cell (3, 0) announces horizontal section 2.
    if (row < fixedRowCount_) {
        if (column >= fixedColumnCount_)
            emit headerDataChanged(Qt::Horizontal, column - fixedColumnCount_, column - fixedColumnCount_);
    } else if (column < fixedColumnCount_) {
        emit headerDataChanged(Qt::Vertical, row - fixedRowCount_, row - fixedRowCount_);
    } else {
        const QModelIndex changed = index(row - fixedRowCount_, column - fixedColumnCount_);
        emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
    }
}

int StringGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rowCount_ - fixedRowCount_;
}

int StringGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columnCount_ - fixedColumnCount_;
}

QVariant StringGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return cell(index.column() + fixedColumnCount_, index.row() + fixedRowCount_);
}

bool StringGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // setCell() emits the change signal, so none is emitted here.
    setCell(index.column() + fixedColumnCount_, index.row() + fixedRowCount_, value.toString());
    return true;
}

Qt::ItemFlags StringGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

// Header texts come from row 0 and column 0; with 1 fixed column, horizontal section 0 shows the
// cell at column 1.
QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    // The header sections are the fixed row (above) and the fixed column
    // (on the left); without them the headers are hidden.
    if (orientation == Qt::Horizontal)
        return fixedRowCount_ > 0 ? cell(section + fixedColumnCount_, 0) : QString();
    return fixedColumnCount_ > 0 ? cell(0, section + fixedRowCount_) : QString();
}

} // namespace vcl
