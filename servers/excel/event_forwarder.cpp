/*
 * Passes a session's notifications on to the sinks connected to an event source. The forwarder is
 * registered as an observer for as long as it lives; each notification finds its event's member id
 * by name, wraps the workbook, sheet or range in an automation object and fires the event. With no
 * sink connected, none of these objects is built.
 */
#include "servers/excel/event_forwarder.h"

#include "servers/excel/objects.h"

namespace excelserver {

namespace {
constexpr const com::InterfaceInfo& info = typelib::excel::applicationEvents;
}

EventForwarder::EventForwarder(std::shared_ptr<Session> session, com::ComPtr<com::EventSource> events)
    : session_(std::move(session)), events_(std::move(events)) {
    // The session is handed a plain pointer, so the destructor has to take it back. Sharing
    // ownership of the session keeps it alive until then.
    session_->addObserver(this);
}

EventForwarder::~EventForwarder() {
    session_->removeObserver(this);
}

// Notifications carry a plain reference, but the automation object is made from a shared pointer,
// so the owning one is found by address. A workbook not in the session's list gives an empty
// variant.
com::Variant EventForwarder::workbookObject(Workbook& workbook) const {
    for (const auto& open : session_->workbooks())
        if (open.get() == &workbook)
            return com::Variant(makeWorkbookObject(session_, open));
    return {};
}

com::Variant EventForwarder::sheetObject(Worksheet& sheet) const {
    auto workbook = workbookOf(*session_, sheet);
    if (!workbook)
        return {};
    if (auto index = workbook->indexOf(sheet))
        return com::Variant(makeWorksheetObject(session_, workbook->sheet(*index)));
    return {};
}

void EventForwarder::workbookAdded(Workbook& workbook, bool opened) {
    if (events_->sinkCount() > 0)
        events_->fire(opened ? com::memberId(info, "WorkbookOpen") : com::memberId(info, "NewWorkbook"),
                      {workbookObject(workbook)});
}

void EventForwarder::workbookActivated(Workbook& workbook) {
    if (events_->sinkCount() > 0)
        events_->fire(com::memberId(info, "WorkbookActivate"), {workbookObject(workbook)});
}

void EventForwarder::sheetActivated(Worksheet& sheet) {
    if (events_->sinkCount() > 0)
        events_->fire(com::memberId(info, "SheetActivate"), {sheetObject(sheet)});
}

void EventForwarder::cellsChanged(Worksheet& sheet, const CellArea& area) {
    if (events_->sinkCount() == 0)
        return;
    auto workbook = workbookOf(*session_, sheet);
    auto index = workbook ? workbook->indexOf(sheet) : std::nullopt;
    // A sheet found in no workbook fires nothing here, because the range object needs its shared
    // pointer; sheetActivated would still fire, with an empty argument.
    if (!index)
        return;
    const auto& shared = workbook->sheet(*index);
    // Arguments last-first: Target, then Sh.
    events_->fire(com::memberId(info, "SheetChange"),
                  {com::Variant(makeRangeObject(session_, shared, area)), sheetObject(sheet)});
}

} // namespace excelserver
