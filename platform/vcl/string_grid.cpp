/*
 * Sets up a Qt table view over a StringGridModel so that the fixed row and column are drawn as the
 * view's header sections, which stay put while the cells scroll. Size changes and cell reads and
 * writes go straight to the model, whose signals bring the view up to date. The view itself only
 * decides whether the headers show, and decides again after a model reset.
 */
#include "platform/vcl/string_grid.h"

#include "platform/vcl/text.h"

#include <QHeaderView>

namespace vcl {

StringGrid::StringGrid(Form* owner, std::string_view name, Bounds bounds)
    : QTableView(owner), model_(new StringGridModel(defaultColumnCount, defaultRowCount, 1, 1, this)),
      columnWidth_(owner->scaled(defaultColumnWidth)), rowHeight_(owner->scaled(defaultRowHeight)) {
    setObjectName(toQString(name));
    owner->place(this, bounds);
    setModel(model_);

    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        header->setSectionResizeMode(QHeaderView::Fixed);
        // Without this the style's own minimum could hold sections larger than the sizes set
        // below.
        header->setMinimumSectionSize(0);
        header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        header->setHighlightSections(false);
        header->setSectionsClickable(false);
    }
    horizontalHeader()->setDefaultSectionSize(columnWidth_);
    verticalHeader()->setDefaultSectionSize(rowHeight_);
    // The fixed row is as high as a row, the fixed column as wide as a column.
    horizontalHeader()->setFixedHeight(rowHeight_);
    verticalHeader()->setFixedWidth(columnWidth_);

    setShowGrid(true);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Tab moves to the next control, as it does from every other control.
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    // The model changes its fixed counts only within a reset, so this one signal keeps the
    // headers' visibility right; the direct call covers the starting state.
    connect(model_, &QAbstractItemModel::modelReset, this, &StringGrid::showFixedCells);
    showFixedCells();
}

void StringGrid::setGridColumnCount(int count) {
    model_->setGridColumnCount(count);
}

void StringGrid::setGridRowCount(int count) {
    model_->setGridRowCount(count);
}

// A cell that was not written gives an empty string; a negative address throws std::out_of_range.
std::string StringGrid::cell(int column, int row) const {
    return model_->cell(column, row).toStdString();
}

void StringGrid::setCell(int column, int row, std::string_view text) {
    model_->setCell(column, row, toQString(text));
}

void StringGrid::showFixedCells() {
    horizontalHeader()->setVisible(model_->fixedRowCount() > 0);
    verticalHeader()->setVisible(model_->fixedColumnCount() > 0);
}

} // namespace vcl
