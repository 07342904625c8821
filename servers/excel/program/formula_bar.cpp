/*
 * Ties a reference label and a line edit to the current cell of one sheet view at a time. follow()
 * chooses the view, whose currentCellShown signal then refreshes both boxes. Enter and Tab go
 * through commit(), which writes by way of the view's model, moves the current cell and returns
 * the focus to the grid; Escape refreshes without writing. The view is not owned, so it has to
 * live until follow() is given another one or null.
 */
#include "servers/excel/program/formula_bar.h"

#include "servers/excel/cell_reference.h"
#include "servers/excel/program/sheet_model.h"
#include "servers/excel/program/sheet_view.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace excelprogram {

FormulaBar::FormulaBar(QWidget* parent)
    : QWidget(parent), reference_(new QLabel(this)), value_(new QLineEdit(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    reference_->setFixedWidth(72);
    reference_->setFrameShape(QFrame::StyledPanel);
    reference_->setAlignment(Qt::AlignCenter);
    reference_->setObjectName(QStringLiteral("reference"));
    value_->setObjectName(QStringLiteral("value"));
    layout->addWidget(reference_);
    layout->addWidget(value_, 1);
    // The filter sees Tab before the line edit does; unfiltered, Tab would just move the focus to
    // another widget.
    value_->installEventFilter(this);
    connect(value_, &QLineEdit::returnPressed, this, [this] { commit(1, 0); });
}

void FormulaBar::follow(SheetView* view) {
    // Without this the former view would go on refreshing the bar, and following the same view
    // twice would connect it twice.
    if (view_)
        disconnect(view_, nullptr, this, nullptr);
    view_ = view;
    if (view_)
        connect(view_, &SheetView::currentCellShown, this, &FormulaBar::showCurrentCell);
    showCurrentCell();
}

void FormulaBar::showCurrentCell() {
    const QModelIndex current = view_ ? view_->currentIndex() : QModelIndex();
    if (!current.isValid()) {
        reference_->clear();
        value_->clear();
        return;
    }
    const excelserver::CellPosition position = SheetModel::positionOf(current);
    reference_->setText(QString::fromStdU16String(excelserver::columnLetters(position.column)) +
                        QString::number(position.row));
    value_->setText(view_->sheetModel().data(current, Qt::EditRole).toString());
    // setText leaves the cursor at the end, which would scroll a long value's beginning out of
    // sight.
    value_->setCursorPosition(0);
}

void FormulaBar::commit(int rows, int columns) {
    if (!view_ || !view_->currentIndex().isValid())
        return;
    // The write has to precede the move, because it goes to whichever cell is current. Its result
    // is not needed: an unchanged entry returns false and the move still happens.
    view_->sheetModel().setData(view_->currentIndex(), value_->text(), Qt::EditRole);
    view_->moveCurrentBy(rows, columns);
    view_->setFocus();
    // Replaces the typed text with the stored value even if the current cell stayed where it was
    // and no signal came.
    showCurrentCell();
}

bool FormulaBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == value_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab) {
            commit(0, 1);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            showCurrentCell();
            if (view_)
                view_->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace excelprogram
