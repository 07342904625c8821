#pragma once

#include "servers/excel/number_format.h"
#include "servers/excel/session.h"

#include <QAbstractTableModel>
#include <memory>

namespace excelprogram {

// One worksheet as a grid: every one of its 65,536 rows and 256 columns,
// with the value each cell shows, its alignment, and what a person types
// into it. Only the cells asked for are looked at, so a sheet costs what
// its stored cells cost.
class SheetModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    SheetModel(excelserver::Session& session, std::shared_ptr<excelserver::Worksheet> sheet, QObject* parent);

    const std::shared_ptr<excelserver::Worksheet>& sheet() const { return sheet_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The cells of `area` changed; tells the views.
    void cellsChanged(const excelserver::CellArea& area);
    // Alignments may have changed anywhere.
    void formatChanged();

    // The text a cell shows in its number format; where `fits` is given,
    // fitted to the cell as it says.
    QString shownText(excelserver::CellPosition position, const excelserver::FitsInCell& fits = {}) const;

    static excelserver::CellPosition positionOf(const QModelIndex& index);
    QModelIndex indexOf(excelserver::CellPosition position) const;

private:
    excelserver::Session& session_;
    std::shared_ptr<excelserver::Worksheet> sheet_;
};

// The alignment a cell shows: its vertical alignment, and horizontally
// numbers to the right, texts to the left, logical and error values
// centred, as spreadsheets place values they were given no alignment for.
Qt::Alignment cellAlignment(const excelserver::CellValue& value, int verticalAlignment);

} // namespace excelprogram
