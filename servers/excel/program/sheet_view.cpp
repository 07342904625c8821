#include "servers/excel/program/sheet_view.h"

#include "servers/excel/program/grid_font.h"
#include "servers/excel/program/sheet_model.h"

#include <QHeaderView>
#include <algorithm>
#include <cmath>

namespace excelprogram {

SheetView::SheetView(excelserver::Session& session, std::shared_ptr<excelserver::Worksheet> sheet,
                     QWidget* parent)
    : QTableView(parent), model_(new SheetModel(session, std::move(sheet), this)),
      digitPixels_(digitPixels()) {
    setFont(gridFont());
    setModel(model_);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(20);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int pixels) { columnResized(section + 1, pixels); });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { currentCellChanged(current); });
    followSheet();
}

const std::shared_ptr<excelserver::Worksheet>& SheetView::sheet() const {
    return model_->sheet();
}

int SheetView::columnPixelWidth(int column) const {
    return excelserver::columnPixels(sheet()->columnWidth(column), digitPixels_);
}

void SheetView::followSheet() {
    following_ = true;
    for (int column = 1; column <= excelserver::sheetColumns; ++column) {
        const int width = columnPixelWidth(column);
        if (columnWidth(column - 1) != width)
            setColumnWidth(column - 1, width);
    }
    model_->formatChanged();
    const QModelIndex active = model_->indexOf(sheet()->activeCell());
    if (currentIndex() != active)
        setCurrentIndex(active);
    following_ = false;
}

void SheetView::cellsChanged(const excelserver::CellArea& area) {
    model_->cellsChanged(area);
}

void SheetView::columnResized(int column, int pixels) {
    // The person dragged the column's edge: the sheet keeps the new width.
    if (following_ || !sheet()->workbook())
        return;
    const double width = std::clamp((pixels - excelserver::columnPixels(0, digitPixels_)) / digitPixels_, 0.0,
                                    excelserver::maximumColumnWidth);
    sheet()->setColumnWidth(column, std::round(width * 100) / 100);
}

void SheetView::currentCellChanged(const QModelIndex& current) {
    // The person moved the current cell: it becomes the sheet's active cell.
    if (!following_ && current.isValid())
        sheet()->setActiveCell(SheetModel::positionOf(current));
}

} // namespace excelprogram
