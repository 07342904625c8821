/*
 * Shows one worksheet as a grid and carries widths and the current cell both ways between the grid
 * and the sheet. followSheet pulls them from the sheet into the view, while columnResized and
 * currentCellChanged push a person's drags and moves back. The following_ flag keeps the two
 * directions apart: while it is set, a change made by the pull is not written back. Sheet columns
 * count from 1 and Qt's sections from 0, so a column number shifts by one wherever it crosses
 * over. Keys and closing editors both move through moveCurrentBy.
 */
#include "servers/excel/program/sheet_view.h"

#include "servers/excel/program/grid_font.h"
#include "servers/excel/program/sheet_model.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>

namespace excelprogram {

namespace {

// Paints each cell on one line, in its number format fitted to the cell's
// width: as many digits as fit, then the scientific form, then "#" signs.
class CellDelegate final : public QStyledItemDelegate {
public:
    CellDelegate(SheetModel& model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

protected:
    // The base class must run first, because it fills in the text and font that are read below.
    // Eliding is off so that Qt adds no dots to a text already fitted here. A cell 64 pixels wide
    // leaves 56 for its text, and each form tried is accepted only if it measures 56 or less.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->features &= ~QStyleOptionViewItem::WrapText;
        option->textElideMode = Qt::ElideNone;
        if (option->text.isEmpty())
            return;
        // The text margins the style keeps on either side of a cell's text.
        constexpr int margins = 8;
        const QFontMetricsF metrics(option->font);
        const double room = option->rect.width() - margins;
        option->text = model_.shownText(SheetModel::positionOf(index), [&](std::u16string_view text) {
            return metrics.horizontalAdvance(QString(reinterpret_cast<const QChar*>(text.data()),
                                                     static_cast<qsizetype>(text.size()))) <= room;
        });
    }

private:
    // Held by reference: the model and this delegate both have the view as their parent, so
    // neither outlives it.
    SheetModel& model_;
};

} // namespace

SheetView::SheetView(excelserver::Session& session, std::shared_ptr<excelserver::Worksheet> sheet,
                     QWidget* parent)
    : QTableView(parent), model_(new SheetModel(session, std::move(sheet), this)),
      digitPixels_(digitPixels()) {
    // The font is set before anything is laid out, and digitPixels_ is already initialised, since
    // followSheet at the end needs it for every width.
    setFont(gridFont());
    setModel(model_);
    setItemDelegate(new CellDelegate(*model_, this));
    setWordWrap(false);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(20);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int pixels) { columnResized(section + 1, pixels); });
    // setModel gives the view a new selection model, so this connection has to come after it; made
    // earlier, it would not hear the current cell move.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { currentCellChanged(current); });
    connect(model_, &SheetModel::dataChanged, this,
            [this](const QModelIndex& first, const QModelIndex& last) {
                // Reports a change only if the current cell lies in the changed rectangle. With
                // rows 2 to 5 changed, row 3 passes if its column does too. With no current cell
                // the row is -1, so the test fails.
                const QModelIndex current = currentIndex();
                if (current.row() >= first.row() && current.row() <= last.row() &&
                    current.column() >= first.column() && current.column() <= last.column())
                    emit currentCellShown();
            });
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
    // The loop passes over every column of the sheet, so a width that already matches is skipped
    // to spare Qt a needless resize.
    for (int column = 1; column <= excelserver::sheetColumns; ++column) {
        const int width = columnPixelWidth(column);
        if (columnWidth(column - 1) != width)
            setColumnWidth(column - 1, width);
    }
    model_->formatChanged();
    const QModelIndex active = model_->indexOf(sheet()->activeCell());
    // This still runs currentCellChanged, which then announces the cell without writing it back to
    // the sheet. The flag must therefore stay set until after this call.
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
    // Reverses columnPixels: takes off the pixels a column of width 0 has, then divides by the
    // width of a digit. If those were 5 and 7, a drag to 64 pixels would give 59 / 7, about
    // 8.4286, kept below as 8.43. A drag narrower than the zero width clamps to 0.
    const double width = std::clamp((pixels - excelserver::columnPixels(0, digitPixels_)) / digitPixels_, 0.0,
                                    excelserver::maximumColumnWidth);
    sheet()->setColumnWidth(column, std::round(width * 100) / 100);
}

// The signal goes out in both cases, so listeners learn of the new cell whether the person or the
// sheet moved it.
void SheetView::currentCellChanged(const QModelIndex& current) {
    // The person moved the current cell: it becomes the sheet's active cell.
    if (!following_ && current.isValid())
        sheet()->setActiveCell(SheetModel::positionOf(current));
    emit currentCellShown();
}

// Moves past an edge stop at the edge: from row 0, a step of -1 gives row 0 again. Without a
// current cell nothing moves.
void SheetView::moveCurrentBy(int rows, int columns) {
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    const int row = std::clamp(current.row() + rows, 0, excelserver::sheetRows - 1);
    const int column = std::clamp(current.column() + columns, 0, excelserver::sheetColumns - 1);
    setCurrentIndex(model_->index(row, column));
}

// Enter moves down and Tab right, as in a spreadsheet, whether a cell is
// being edited or not.
void SheetView::keyPressEvent(QKeyEvent* event) {
    if (state() != QAbstractItemView::EditingState && event->modifiers() == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            moveCurrentBy(1, 0);
            return;
        case Qt::Key_Tab:
            moveCurrentBy(0, 1);
            return;
        default:
            break;
        }
    }
    // Shift+Tab reaches Qt as Backtab with Shift held, so it would fail the no-modifier test above
    // and needs a test of its own.
    if (state() != QAbstractItemView::EditingState && event->key() == Qt::Key_Backtab) {
        moveCurrentBy(0, -1);
        return;
    }
    QTableView::keyPressEvent(event);
}

void SheetView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // The base class closes the editor but gets no hint, so it neither moves nor opens another
    // editor by itself. The hint is then turned into the same steps the keys make: Enter down, Tab
    // right, Shift+Tab left. Other hints, such as the one for Escape, leave the current cell in
    // place.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    switch (hint) {
    case QAbstractItemDelegate::SubmitModelCache:
        moveCurrentBy(1, 0);
        break;
    case QAbstractItemDelegate::EditNextItem:
        moveCurrentBy(0, 1);
        break;
    case QAbstractItemDelegate::EditPreviousItem:
        moveCurrentBy(0, -1);
        break;
    default:
        break;
    }
}

} // namespace excelprogram
