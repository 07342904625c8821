#pragma once

#include "servers/excel/session.h"

#include <QTableView>
#include <memory>

namespace excelprogram {

class SheetModel;

// The grid of one worksheet in its workbook's window: the sheet's column
// widths in the grid's font, its cells' values and alignments, and its
// active cell as the current cell. A person may select and edit cells.
class SheetView final : public QTableView {
    Q_OBJECT

public:
    SheetView(excelserver::Session& session, std::shared_ptr<excelserver::Worksheet> sheet, QWidget* parent);

    SheetModel& sheetModel() const { return *model_; }
    const std::shared_ptr<excelserver::Worksheet>& sheet() const;

    // Shows what the sheet holds now: widths, alignments, the active cell.
    void followSheet();
    void cellsChanged(const excelserver::CellArea& area);
    // The pixel width column `column` (from 1) shows with.
    int columnPixelWidth(int column) const;
    // Makes the cell `rows` down and `columns` right of the current one
    // current, within the sheet.
    void moveCurrentBy(int rows, int columns);

signals:
    // The current cell moved, or its value changed.
    void currentCellShown();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void columnResized(int column, int pixels);
    void currentCellChanged(const QModelIndex& current);

    SheetModel* model_;
    double digitPixels_;
    bool following_ = false;
};

} // namespace excelprogram
