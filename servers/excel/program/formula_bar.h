#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace excelprogram {

class SheetView;

// The bar above a workbook's grid: the active cell's reference ("B2") and
// its exact value, which a person may edit there. Enter puts the entry
// into the cell and moves down, Tab moves right, Escape gives the cell's
// value back.
class FormulaBar final : public QWidget {
    Q_OBJECT

public:
    explicit FormulaBar(QWidget* parent);

    // Shows the current cell of `view` (null: nothing).
    void follow(SheetView* view);
    QLabel* referenceBox() const { return reference_; }
    QLineEdit* valueEdit() const { return value_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCurrentCell();
    // Puts the entry into the current cell, then moves by the given steps.
    void commit(int rows, int columns);

    QLabel* reference_;
    QLineEdit* value_;
    SheetView* view_ = nullptr;
};

} // namespace excelprogram
