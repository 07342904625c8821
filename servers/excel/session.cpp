/*
 * Holds the state of one running Excel and tells observers about changes to it. Open workbooks are
 * shared pointers in a list, while the active one is a plain pointer that must be null or point
 * into that list. Adding and opening both append to the list, announce the workbook and then
 * activate it; closing takes it out and hands activity to another. State is changed before the
 * observers are called, so an observer that asks the session sees the new state.
 */
#include "servers/excel/session.h"

#include "platform/com/text.h"
#include "servers/excel/excel_error.h"
#include "servers/excel/workbook_reader.h"

#include <algorithm>

namespace excelserver {

Session::Session(TextWidth measure) : measure_(std::move(measure)) {
    // Without a font to measure with, every character counts seven pixels.
    if (!measure_)
        measure_ = [](std::u16string_view text) { return 7.0 * static_cast<double>(text.size()); };
}

template <class Call> void Session::notify(Call call) {
    // An observer may remove itself while it is told.
    std::vector<SessionObserver*> observers = observers_;
    // The loop runs over the copy but checks the live list, so an observer that an earlier one
    // removed, and perhaps destroyed, is not called. One added during the round is first told of
    // the next change.
    for (auto* observer : observers)
        if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end())
            call(*observer);
}

// Finds the owning pointer that belongs to active_. With no active workbook nothing matches and
// the result is null.
std::shared_ptr<Workbook> Session::activeWorkbook() const {
    for (const auto& workbook : workbooks_)
        if (workbook.get() == active_)
            return workbook;
    return nullptr;
}

std::shared_ptr<Worksheet> Session::activeSheet() const {
    auto workbook = activeWorkbook();
    return workbook ? workbook->activeSheet() : nullptr;
}

// Testing active_ first matters: a sheet of a closed workbook has a null workbook, which would
// otherwise equal a null active_.
bool Session::isActiveSheet(const Worksheet& sheet) const {
    return active_ && sheet.workbook() == active_ && active_->activeSheet().get() == &sheet;
}

// Activating the active workbook again is silent, so observers hear of real changes only.
void Session::activate(Workbook& workbook) {
    if (active_ == &workbook)
        return;
    active_ = &workbook;
    notify([&](SessionObserver& observer) { observer.workbookActivated(workbook); });
}

// The workbook goes first, so observers hear workbookActivated before sheetActivated. If the sheet
// already was its workbook's active sheet, the second call is left out.
void Session::activate(Worksheet& sheet) {
    Workbook* workbook = sheet.workbook();
    if (!workbook)
        throw ExcelError("the sheet '" + com::utf8(sheet.name()) + "' belongs to a workbook that was closed");
    activate(*workbook);
    auto index = workbook->indexOf(sheet);
    if (index && *index != workbook->activeSheetIndex()) {
        workbook->setActiveSheet(*index);
        notify([&](SessionObserver& observer) { observer.sheetActivated(sheet); });
    }
}

// The counter only goes up, so a number is not used again: after Book1 is closed the next workbook
// is Book2.
std::shared_ptr<Workbook> Session::addWorkbook(int sheets) {
    std::u16string name = u"Book" + com::utf16(std::to_string(++booksMade_));
    auto workbook = std::make_shared<Workbook>(name, name);
    for (int i = 1; i <= sheets; ++i)
        workbook->addSheet(u"Sheet" + com::utf16(std::to_string(i)));
    // A new workbook counts as saved until it is edited, so an untouched one does not hold up
    // quit().
    workbook->setSaved(true);
    workbooks_.push_back(workbook);
    notify([&](SessionObserver& observer) { observer.workbookAdded(*workbook, false); });
    activate(*workbook);
    return workbook;
}

std::shared_ptr<Workbook> Session::openWorkbook(const std::filesystem::path& file, bool readOnly) {
    // Path errors are not reported here; if no canonical path results, the absolute one is used.
    std::error_code ignored;
    std::filesystem::path absolute = std::filesystem::absolute(file, ignored);
    std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, ignored);
    if (canonical.empty())
        canonical = absolute;
    std::u16string fullName = com::utf16(canonical.string());
    std::u16string name = com::utf16(canonical.filename().string());
    // This loop must finish before the name check below: a file that is open already has the same
    // name too and would be refused instead of activated. The read-only flag of the open workbook
    // stays as it is.
    for (const auto& open : workbooks_) {
        if (open->fullName() == fullName) {
            activate(*open);
            return open;
        }
    }
    // Two files of the same name in different folders cannot be open together, since references
    // such as [Name]Sheet!A1 find a workbook by name alone.
    for (const auto& open : workbooks_)
        if (com::equalsIgnoringCase(name, open->name()))
            throw ExcelError("Cannot open '" + canonical.string() + "': a workbook named '" +
                             com::utf8(open->name()) + "' is open already; close it first");
    // Reading comes before the list is touched, so a file that fails to load leaves the session
    // unchanged.
    std::shared_ptr<Workbook> workbook = readWorkbookFile(canonical);
    workbook->setReadOnly(readOnly);
    workbook->setSaved(true);
    workbooks_.push_back(workbook);
    notify([&](SessionObserver& observer) { observer.workbookAdded(*workbook, true); });
    activate(*workbook);
    return workbook;
}

void Session::closeWorkbook(Workbook& workbook) {
    auto found = std::find_if(workbooks_.begin(), workbooks_.end(),
                              [&](const auto& open) { return open.get() == &workbook; });
    if (found == workbooks_.end())
        return;
    // This copy keeps the workbook alive after it leaves the list, until the observers have been
    // told.
    std::shared_ptr<Workbook> closing = *found;
    workbooks_.erase(found);
    closing->close();
    bool wasActive = active_ == closing.get();
    // Cleared before the notification, so that observers do not find the closed workbook as the
    // active one.
    if (wasActive)
        active_ = nullptr;
    notify([&](SessionObserver& observer) { observer.workbookClosed(*closing); });
    // The last workbook in the list takes over: with A, B and C open and B active, closing B
    // activates C.
    if (wasActive && !workbooks_.empty())
        activate(*workbooks_.back());
}

void Session::saveWorkbook(Workbook& workbook, const std::filesystem::path& file) {
    if (!writer_)
        throw ExcelError("Cannot save '" + file.string() + "': this Excel writes no files");
    // If the writer throws, the call below is not reached.
    writer_(workbook, file);
    workbook.acceptLosses();
}

void Session::setSheetsInNewWorkbook(int count) {
    if (count < 1 || count > 255)
        throw ExcelError("The number of sheets in a new workbook must lie between 1 and 255");
    sheetsInNewWorkbook_ = count;
}

void Session::setVisible(bool visible) {
    if (visible_ == visible)
        return;
    visible_ = visible;
    notify([&](SessionObserver& observer) { observer.visibilityChanged(visible); });
}

bool Session::hasUnsavedChanges() const {
    return std::any_of(workbooks_.begin(), workbooks_.end(), [](const auto& open) { return !open->saved(); });
}

// A hidden Excel made for a client does not count, even with changes, so quit() ends it without
// asking.
bool Session::holdsPersonsUnsavedChanges() const {
    return (visible_ || startedByPerson_) && hasUnsavedChanges();
}

// Either asks or requests the end, not both. While changes are held, quitRequested_ stays false
// and the session goes on.
void Session::quit() {
    if (holdsPersonsUnsavedChanges()) {
        notify([](SessionObserver& observer) { observer.quitAsksFirst(); });
        return;
    }
    quitRequested_ = true;
    notify([](SessionObserver& observer) { observer.quitRequested(); });
}

void Session::addObserver(SessionObserver* observer) {
    observers_.push_back(observer);
}

// Can be called from inside a notification, as notify walks a copy. Removing an unknown observer
// does nothing.
void Session::removeObserver(SessionObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

// Call this after the cells are changed; the session does not watch the sheets itself.
void Session::notifyCellsChanged(Worksheet& sheet, const CellArea& area) {
    notify([&](SessionObserver& observer) { observer.cellsChanged(sheet, area); });
}

void Session::notifyFormatChanged(Worksheet& sheet) {
    notify([&](SessionObserver& observer) { observer.formatChanged(sheet); });
}

void Session::notifySheetRenamed(Worksheet& sheet) {
    notify([&](SessionObserver& observer) { observer.sheetRenamed(sheet); });
}

} // namespace excelserver
