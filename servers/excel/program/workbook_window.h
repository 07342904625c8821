#pragma once

#include "servers/excel/session.h"

#include <QMainWindow>
#include <memory>
#include <vector>

class QLabel;
class QTabWidget;

namespace excelprogram {

class FormulaBar;
class SheetView;
class WindowActions;

// The window of one open workbook: its sheets as tabs, each a grid, the
// active sheet's tab in front; or, for an Excel without workbooks, an empty
// window with the File menu alone.
class WorkbookWindow final : public QMainWindow {
    Q_OBJECT

public:
    WorkbookWindow(excelserver::Session& session, std::shared_ptr<excelserver::Workbook> workbook,
                   WindowActions& actions);

    const std::shared_ptr<excelserver::Workbook>& workbook() const { return workbook_; }
    const std::vector<SheetView*>& sheetViews() const { return views_; }
    SheetView* viewOf(const excelserver::Worksheet& sheet) const;
    QTabWidget* tabs() const { return tabs_; }
    FormulaBar* formulaBar() const { return formulaBar_; }

    // Shows what the workbook holds now: names, the active sheet, each
    // sheet's widths and active cell.
    void followWorkbook();
    void cellsChanged(const excelserver::Worksheet& sheet, const excelserver::CellArea& area);
    // The window no longer carries the person's actions anywhere and
    // closes without asking.
    void detach() { actions_ = nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildMenus();
    void tabChosen(int index);
    // The workbook's name, marked while it holds unsaved changes.
    void showTitle();

    excelserver::Session& session_;
    std::shared_ptr<excelserver::Workbook> workbook_;
    WindowActions* actions_;
    QTabWidget* tabs_ = nullptr;
    FormulaBar* formulaBar_ = nullptr;
    std::vector<SheetView*> views_;
    bool following_ = false;
};

} // namespace excelprogram
