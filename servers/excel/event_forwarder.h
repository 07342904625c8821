#pragma once

#include "platform/com/connection_point.h"
#include "servers/excel/session.h"

#include <memory>

namespace excelserver {

// Passes a session's changes on to the subscribers of the application's
// events, with the workbook, sheet and range objects they concern. Nothing
// is made while no one is subscribed.
class EventForwarder : public SessionObserver {
public:
    EventForwarder(std::shared_ptr<Session> session, com::ComPtr<com::EventSource> events);
    ~EventForwarder() override;
    EventForwarder(const EventForwarder&) = delete;
    EventForwarder& operator=(const EventForwarder&) = delete;

    void workbookAdded(Workbook& workbook, bool opened) override;
    void workbookActivated(Workbook& workbook) override;
    void sheetActivated(Worksheet& sheet) override;
    void cellsChanged(Worksheet& sheet, const CellArea& area) override;

private:
    com::Variant workbookObject(Workbook& workbook) const;
    com::Variant sheetObject(Worksheet& sheet) const;

    std::shared_ptr<Session> session_;
    com::ComPtr<com::EventSource> events_;
};

} // namespace excelserver
