/*
 * Keeps the windows in step with the session and turns what a person does in them into session
 * calls. update compares the open workbooks with the windows and adds, removes and refreshes as
 * needed. Requests to close or quit are put off to the event loop, settle unsaved changes, and end
 * in closeWorkbook or the personQuit signal. Questions and dialogs run event loops of their own,
 * so the state is checked again after them. Most requests are ignored while a call is being
 * served, since such changes are not the person's.
 */
#include "servers/excel/program/window_set.h"

#include "servers/excel/excel_error.h"
#include "servers/excel/program/workbook_window.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <exception>

namespace excelprogram {

WindowSet::WindowSet(std::shared_ptr<excelserver::Session> session, Asker ask)
    : session_(std::move(session)), ask_(std::move(ask)) {
    session_->addObserver(this);
    // Saves made through the session thus use the same function as the person's own saves.
    session_->setWorkbookWriter(&saveWorkbook);
}

// Leaving the observers first means the session cannot call into a set that is being torn down.
// The windows are deleted here, while session_ is still held, because each keeps a plain reference
// to the session.
WindowSet::~WindowSet() {
    session_->removeObserver(this);
    deleteWindows();
}

bool WindowSet::shouldShowWindows() const {
    return !closed() && session_->visible() && !session_->quitRequested();
}

bool WindowSet::isOpen(const excelserver::Workbook& workbook) const {
    const auto& open = session_->workbooks();
    return std::any_of(open.begin(), open.end(),
                       [&](const auto& candidate) { return candidate.get() == &workbook; });
}

// The empty window holds a null workbook, so it can never match.
WorkbookWindow* WindowSet::windowOf(const excelserver::Workbook& workbook) const {
    return findWindow([&](WorkbookWindow* window) { return window->workbook().get() == &workbook; });
}

void WindowSet::update() {
    const bool show = shouldShowWindows();
    // With workbooks B and C open and windows for A and B, A's window goes here, B's stays and C
    // gets a new one below. When nothing should show, the condition holds for whichever window is
    // tested.
    removeWindowsWhere([&](WorkbookWindow* window) { return !show || !isOpen(*window->workbook()); });
    if (show)
        for (const auto& workbook : session_->workbooks())
            if (!windowOf(*workbook))
                addWindow(new WorkbookWindow(*session_, workbook, *this));
    // Decided only after the removals and additions, so it sees the final count of workbook
    // windows.
    keepEmptyWindow(show && fileWindows().empty(),
                    [this] { return new WorkbookWindow(*session_, nullptr, *this); });

    for (WorkbookWindow* window : fileWindows())
        window->followWorkbook();
    const excelserver::Workbook* active = show ? session_->activeWorkbook().get() : nullptr;
    bringToFront(active, active ? windowOf(*active) : nullptr);
}

void WindowSet::cellsChanged(excelserver::Worksheet& sheet, const excelserver::CellArea& area) {
    for (WorkbookWindow* window : fileWindows())
        window->cellsChanged(sheet, area);
}

void WindowSet::workbookClosed(excelserver::Workbook& workbook) {
    fileClosing(workbook, windowOf(workbook));
}

void WindowSet::quitAsksFirst() {
    if (closed() || askingBeforeQuit_)
        return;
    session_->setVisible(true);
    // A zero timer fires once control is back in the event loop. Excel may have been hidden or
    // closed by then, hence the second check.
    QTimer::singleShot(0, this, [this] {
        if (shouldShowWindows())
            personQuits(nullptr);
    });
}

void WindowSet::closeWindow(QWidget& window, std::shared_ptr<excelserver::Workbook> workbook) {
    if (isServingCall() || closed())
        return;
    // Asking happens outside the window's own event, in an event loop of
    // its own, while Excel goes on serving its clients.
    QPointer<QWidget> parent(&window);
    // The captured pointer keeps the workbook alive until the timer fires, while QPointer turns
    // null if the window is deleted first.
    QTimer::singleShot(0, this, [this, workbook, parent] { personCloses(workbook, parent.data()); });
}

void WindowSet::personCloses(const std::shared_ptr<excelserver::Workbook>& workbook, QWidget* parent) {
    if (!shouldShowWindows())
        return;
    // With two windows, closing one closes just its workbook; with one left, the same request goes
    // on to quitting.
    if (windowCount() > 1 && workbook && isOpen(*workbook)) {
        if (!settleUnsavedChanges(workbook, parent))
            return;
        // The question may have stayed open for long, so the workbook could already be closed.
        if (isOpen(*workbook) && shouldShowWindows())
            session_->closeWorkbook(*workbook);
        update();
        return;
    }
    // Closing the last window ends Excel.
    personQuits(parent);
}

void WindowSet::personQuits(QWidget* parent) {
    if (askingBeforeQuit_)
        return;
    // Stops a second round of questions from starting while the first waits in its own event loop.
    // It is cleared before the signal, so the receivers do not find it set.
    askingBeforeQuit_ = true;
    const bool settled = settleEveryWorkbook(parent);
    askingBeforeQuit_ = false;
    if (settled)
        emit personQuit();
}

bool WindowSet::settleEveryWorkbook(QWidget* parent) {
    QPointer<QWidget> asking(parent);
    // A copy, because workbooks may open or close while a question is showing, which would upset a
    // loop over the live list.
    const std::vector<std::shared_ptr<excelserver::Workbook>> open = session_->workbooks();
    for (const auto& workbook : open) {
        // Looked up for each workbook, as earlier questions may have changed the windows;
        // otherwise the asking window serves, or none if it is gone.
        WorkbookWindow* window = windowOf(*workbook);
        if (!settleUnsavedChanges(workbook, window ? window : asking.data()))
            return false;
        if (!shouldShowWindows())
            return false;
    }
    return true;
}

bool WindowSet::settleUnsavedChanges(const std::shared_ptr<excelserver::Workbook>& workbook,
                                     QWidget* parent) {
    // Nothing to lose: a closed or already saved workbook counts as settled without a question.
    if (!isOpen(*workbook) || workbook->saved())
        return true;
    const UnsavedChoice choice = ask_(parent, QString::fromStdU16String(workbook->name()));
    // Excel went on serving while the person thought: the workbook or Excel
    // itself may be gone.
    return settleAnswer(choice, isOpen(*workbook) && shouldShowWindows(), [&] {
        return saveForPerson(*workbook, windowOf(*workbook) ? windowOf(*workbook) : parent);
    });
}

void WindowSet::workbookActivated(excelserver::Workbook& workbook) {
    if (isServingCall() || !isOpen(workbook) || !activatedByPerson(windowOf(workbook)))
        return;
    activatedInWindow(workbook);
    session_->activate(workbook);
}

void WindowSet::sheetActivated(excelserver::Worksheet& sheet) {
    // A sheet can be without a workbook, so that is checked before asking whether the workbook is
    // open.
    if (isServingCall() || !sheet.workbook() || !isOpen(*sheet.workbook()))
        return;
    session_->activate(sheet);
}

void WindowSet::newWorkbook() {
    if (isServingCall() || !shouldShowWindows())
        return;
    session_->addWorkbook(session_->sheetsInNewWorkbook());
    update();
}

void WindowSet::openFile(QWidget& parent) {
    QPointer<QWidget> asking(&parent);
    const QString fileName = QFileDialog::getOpenFileName(&parent, tr("Open"), QString(),
                                                          tr("Excel workbooks (*.xls);;All files (*)"));
    if (fileName.isEmpty() || !shouldShowWindows())
        return;
    try {
        session_->openWorkbook(fileName.toStdString(), false);
    } catch (const std::exception& error) {
        // The asking window may have gone while the dialog was open; the message then appears
        // without a parent.
        QMessageBox::warning(asking.data(), programName(), QString::fromUtf8(error.what()));
    }
    update();
}

void WindowSet::save(excelserver::Workbook& workbook, QWidget& parent) {
    if (isOpen(workbook) && saveForPerson(workbook, &parent))
        update(); // a workbook saved under a new name shows it
}

void WindowSet::quit(QWidget& parent) {
    if (isServingCall() || closed())
        return;
    QPointer<QWidget> asking(&parent);
    // Unlike closeWindow, this goes straight to quitting, however many windows there are.
    QTimer::singleShot(0, this, [this, asking] {
        if (shouldShowWindows())
            personQuits(asking.data());
    });
}

} // namespace excelprogram
