#pragma once

#include "servers/excel/program/unsaved_changes.h"
#include "servers/excel/program/window_actions.h"
#include "servers/excel/program/workbook_window.h"
#include "servers/excel/session.h"
#include "servers/shared/program_windows.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace excelprogram {

// The windows of a visible Excel: one per open workbook, or one empty
// window when none is open; none while Excel is invisible. They are
// brought in line with Excel after every call it serves, and carry what
// the person does in them back to Excel.
class WindowSet final
    : public QObject,
      public servershared::ProgramWindows<excelserver::Workbook, WorkbookWindow, WorkbookWindow>,
      public WindowActions,
      public excelserver::SessionObserver {
    Q_OBJECT

public:
    using Asker = std::function<UnsavedChoice(QWidget* parent, const QString& workbookName)>;

    explicit WindowSet(std::shared_ptr<excelserver::Session> session, Asker ask = askAboutUnsavedChanges);
    ~WindowSet() override;

    bool isServingCall() const override { return servingCall(); }

    // Shows what Excel is now: which windows there are, what they show, and
    // the active workbook's window in front.
    void update();
    WorkbookWindow* windowOf(const excelserver::Workbook& workbook) const;
    const std::vector<WorkbookWindow*>& workbookWindows() const { return fileWindows(); }

    void cellsChanged(excelserver::Worksheet& sheet, const excelserver::CellArea& area) override;
    void workbookClosed(excelserver::Workbook& workbook) override;
    // Shows Excel, and once the call is answered asks about each workbook's
    // unsaved changes as closing the last window does.
    void quitAsksFirst() override;

    void closeWindow(QWidget& window, std::shared_ptr<excelserver::Workbook> workbook) override;
    void workbookActivated(excelserver::Workbook& workbook) override;
    void sheetActivated(excelserver::Worksheet& sheet) override;
    void newWorkbook() override;
    void openFile(QWidget& parent) override;
    void save(excelserver::Workbook& workbook, QWidget& parent) override;
    void quit(QWidget& parent) override;

signals:
    // The person closed Excel's last window, or chose Exit, and settled
    // every workbook's changes: Excel ends.
    void personQuit();

private:
    void personCloses(const std::shared_ptr<excelserver::Workbook>& workbook, QWidget* parent);
    // Asks about each open workbook's unsaved changes, then ends Excel;
    // stops at the first the person cancels.
    void personQuits(QWidget* parent);
    // False when the person cancelled or Excel went meanwhile.
    bool settleEveryWorkbook(QWidget* parent);
    // False when the person cancelled.
    bool settleUnsavedChanges(const std::shared_ptr<excelserver::Workbook>& workbook, QWidget* parent);
    bool isOpen(const excelserver::Workbook& workbook) const;
    bool shouldShowWindows() const;

    std::shared_ptr<excelserver::Session> session_;
    Asker ask_;
    bool askingBeforeQuit_ = false;
};

} // namespace excelprogram
