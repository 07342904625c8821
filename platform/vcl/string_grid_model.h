#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <vector>

namespace vcl {

// The cells of a string grid, addressed column first as the grid addresses
// them. The counts include the fixed row and column; the model shows the
// ordinary cells to the view and the fixed ones as header sections. A cell
// outside the current counts may be written: it shows once the grid grows
// over it; shrinking the grid drops the cells it leaves.
class StringGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    StringGridModel(int columnCount, int rowCount, int fixedColumnCount, int fixedRowCount, QObject* parent);

    int gridColumnCount() const { return columnCount_; }
    int gridRowCount() const { return rowCount_; }
    int fixedColumnCount() const { return fixedColumnCount_; }
    int fixedRowCount() const { return fixedRowCount_; }
    void setGridColumnCount(int count);
    void setGridRowCount(int count);

    QString cell(int column, int row) const;
    void setCell(int column, int row, const QString& text);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void dropColumnsFrom(int column);
    void dropRowsFrom(int row);
    void announceCell(int column, int row);

    int columnCount_;
    int rowCount_;
    int fixedColumnCount_;
    int fixedRowCount_;
    // rows_[row][column]; rows and columns beyond what was written are absent.
    std::vector<std::vector<QString>> rows_;
};

} // namespace vcl
