/*
 * Builds one window from a workbook and keeps it matching that workbook. The constructor makes a
 * grid and a tab per sheet, and followWorkbook later refreshes names, grids, the front tab and the
 * title. Acts of the person, such as menu choices, tab clicks, closing and activation, go out
 * through actions_. That pointer becomes null after detach, so each use tests it first. following_
 * marks refreshes, so that a tab switched by the workbook is not reported as a click.
 */
#include "servers/excel/program/workbook_window.h"

#include "servers/excel/program/formula_bar.h"
#include "servers/excel/program/sheet_view.h"
#include "servers/excel/program/unsaved_changes.h"
#include "servers/excel/program/window_actions.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace excelprogram {

WorkbookWindow::WorkbookWindow(excelserver::Session& session, std::shared_ptr<excelserver::Workbook> workbook,
                               WindowActions& actions)
    : session_(session), workbook_(std::move(workbook)), actions_(&actions) {
    // Closing must not delete the window by itself; it lives until its holder deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildMenus();
    // This path returns with tabs_ and formulaBar_ still null and no views, so code that uses them
    // has to rule out a window without a workbook.
    if (!workbook_) {
        setWindowTitle(programName());
        auto* empty = new QLabel(tr("No workbook is open."), this);
        empty->setAlignment(Qt::AlignCenter);
        setCentralWidget(empty);
        resize(480, 320);
        return;
    }
    tabs_ = new QTabWidget(this);
    tabs_->setTabPosition(QTabWidget::South);
    tabs_->setDocumentMode(true);
    for (std::size_t index = 0; index < workbook_->sheetCount(); ++index) {
        auto* view = new SheetView(session_, workbook_->sheet(index), tabs_);
        // Views and tabs are added in the same order, so one index serves for both; followWorkbook
        // and tabChosen rely on that.
        views_.push_back(view);
        tabs_->addTab(view, QString::fromStdU16String(workbook_->sheet(index)->name()));
    }
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    formulaBar_ = new FormulaBar(central);
    layout->addWidget(formulaBar_);
    layout->addWidget(tabs_, 1);
    tabs_->setParent(central);
    setCentralWidget(central);
    // Connected only after the tabs are in, because adding the first tab already changes the
    // current one and would be reported as the person's choice. The formula bar misses that signal
    // too, so it is set by hand below.
    connect(tabs_, &QTabWidget::currentChanged, this, &WorkbookWindow::tabChosen);
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        formulaBar_->follow(index >= 0 && index < static_cast<int>(views_.size())
                                ? views_[static_cast<std::size_t>(index)]
                                : nullptr);
    });
    formulaBar_->follow(views_.empty() ? nullptr : views_.front());
    resize(800, 560);
    followWorkbook();
}

void WorkbookWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    // The test is made when the item is chosen, not when the menu is built, since detach may come
    // in between.
    file->addAction(tr("&New"), QKeySequence::New, this, [this] {
        if (actions_)
            actions_->newWorkbook();
    });
    file->addAction(tr("&Open..."), QKeySequence::Open, this, [this] {
        if (actions_)
            actions_->openFile(*this);
    });
    if (workbook_) {
        file->addAction(tr("&Save"), QKeySequence::Save, this, [this] {
            if (actions_)
                actions_->save(*workbook_, *this);
        });
    }
    file->addSeparator();
    // Goes through closeEvent, so the menu item and the window's close button take the same route.
    file->addAction(tr("&Close"), QKeySequence::Close, this, &QWidget::close);
    file->addAction(tr("E&xit"), QKeySequence::Quit, this, [this] {
        if (actions_)
            actions_->quit(*this);
    });
}

SheetView* WorkbookWindow::viewOf(const excelserver::Worksheet& sheet) const {
    for (SheetView* view : views_)
        if (view->sheet().get() == &sheet)
            return view;
    return nullptr;
}

void WorkbookWindow::followWorkbook() {
    if (!workbook_)
        return;
    following_ = true;
    showTitle();
    for (std::size_t index = 0; index < views_.size(); ++index) {
        const QString name = QString::fromStdU16String(views_[index]->sheet()->name());
        if (tabs_->tabText(static_cast<int>(index)) != name)
            tabs_->setTabText(static_cast<int>(index), name);
        views_[index]->followSheet();
    }
    // An active sheet with no tab here is left alone: with 3 tabs, index 3 changes nothing.
    // Switching the tab still moves the formula bar, whose handler does not look at following_.
    const int active = static_cast<int>(workbook_->activeSheetIndex());
    if (active < tabs_->count() && tabs_->currentIndex() != active)
        tabs_->setCurrentIndex(active);
    following_ = false;
}

void WorkbookWindow::showTitle() {
    // Qt replaces "[*]" with its mark for unsaved changes, or with nothing: "Book1[*] - Excel"
    // shows as "Book1 - Excel" once saved.
    setWindowTitle(QString::fromStdU16String(workbook_->name()) + QStringLiteral("[*] - ") + programName());
    setWindowModified(!workbook_->saved());
}

void WorkbookWindow::cellsChanged(const excelserver::Worksheet& sheet, const excelserver::CellArea& area) {
    if (SheetView* view = viewOf(sheet)) {
        view->cellsChanged(area);
        // A cell change can also alter whether the workbook counts as saved, so the title is
        // refreshed along with the grid.
        showTitle();
    }
}

void WorkbookWindow::tabChosen(int index) {
    if (following_ || !actions_ || index < 0 || index >= static_cast<int>(views_.size()))
        return;
    actions_->sheetActivated(*views_[static_cast<std::size_t>(index)]->sheet());
}

// Ignoring the event keeps the window open while the request is settled. After detach there is
// nobody to ask, so the close is simply accepted.
void WorkbookWindow::closeEvent(QCloseEvent* event) {
    if (!actions_) {
        event->accept();
        return;
    }
    // What becomes of the workbook is the program's to settle.
    event->ignore();
    actions_->closeWindow(*this, workbook_);
}

void WorkbookWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Qt sends this event both when a window gains and when it loses activation; only the gain is
    // passed on.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && actions_ && workbook_)
        actions_->workbookActivated(*workbook_);
}

} // namespace excelprogram
