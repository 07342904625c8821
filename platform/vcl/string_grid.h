#pragma once

#include "platform/vcl/form.h"
#include "platform/vcl/string_grid_model.h"

#include <QTableView>
#include <string>
#include <string_view>

namespace vcl {

// A grid of text cells. Column and row counts include the fixed column and
// row; cells are addressed column first. The fixed row and column stay in
// place while the ordinary cells scroll; the user may select a rectangle of
// cells and edit a cell's text in place.
class StringGrid : public QTableView {
    Q_OBJECT

public:
    static constexpr int defaultColumnCount = 5;
    static constexpr int defaultRowCount = 5;
    static constexpr int defaultColumnWidth = 64;
    static constexpr int defaultRowHeight = 24;

    StringGrid(Form* owner, std::string_view name, Bounds bounds);

    int gridColumnCount() const { return model_->gridColumnCount(); }
    int gridRowCount() const { return model_->gridRowCount(); }
    void setGridColumnCount(int count);
    void setGridRowCount(int count);
    int fixedColumnCount() const { return model_->fixedColumnCount(); }
    int fixedRowCount() const { return model_->fixedRowCount(); }

    std::string cell(int column, int row) const;
    void setCell(int column, int row, std::string_view text);

    StringGridModel& cells() { return *model_; }

private:
    void showFixedCells();

    StringGridModel* model_;
    int columnWidth_;
    int rowHeight_;
};

} // namespace vcl
