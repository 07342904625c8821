/*
 * Declares the COM object at the top of the Excel object model. Callers reach its members through
 * the bindings table, whose handlers take their arguments from com::Arguments and work on the
 * session held here. The session is shared with the wrapper objects handed out, so it can outlive
 * this object. Events take a separate path, through the forwarder and the event source.
 */
#pragma once

#include "platform/com/connection_point.h"
#include "platform/com/dispatch_object.h"
#include "servers/excel/event_forwarder.h"
#include "servers/excel/session.h"

#include <memory>

namespace excelserver {

// Excel's application object: the root of the object model and the source
// of its events. The program that serves it watches session() for Quit and
// Visible.
class ApplicationObject : public com::DispatchObject<ApplicationObject, com::IConnectionPointContainer> {
public:
    // `measure` gives text widths in the grid's font (for AutoFit).
    explicit ApplicationObject(TextWidth measure = {});
    ~ApplicationObject() override;

    // The table DispatchObject works from; a new member needs an entry here besides its handler.
    static std::span<const Binding> bindings();

    // Gives the caller a counted reference to the event source, or null and an error code for an
    // unknown interface.
    com::HRESULT FindConnectionPoint(const com::Guid& iid, com::IConnectionPoint** point) override;

    // Returned by reference; a caller that needs the session after this object is gone has to copy
    // the pointer.
    const std::shared_ptr<Session>& session() const { return session_; }
    com::EventSource& events() const { return *events_; }

private:
    // Both of these fail the running call when no workbook is open, which is why they take its
    // arguments.
    std::shared_ptr<Worksheet> activeSheet(const com::Arguments& arguments) const;
    std::shared_ptr<Workbook> activeWorkbook(const com::Arguments& arguments) const;

    com::Variant workbooks(com::Arguments& arguments);
    com::Variant activeWorkbookMember(com::Arguments& arguments);
    com::Variant activeSheetMember(com::Arguments& arguments);
    com::Variant activeCell(com::Arguments& arguments);
    com::Variant cells(com::Arguments& arguments);
    void putCells(com::Arguments& arguments);
    com::Variant range(com::Arguments& arguments);
    void putRange(com::Arguments& arguments);
    com::Variant visible(com::Arguments& arguments);
    void putVisible(com::Arguments& arguments);
    com::Variant quit(com::Arguments& arguments);
    com::Variant sheetsInNewWorkbook(com::Arguments& arguments);
    void putSheetsInNewWorkbook(com::Arguments& arguments);
    com::Variant sheets(com::Arguments& arguments);
    com::Variant userControl(com::Arguments& arguments);
    void putUserControl(com::Arguments& arguments);
    com::Variant columns(com::Arguments& arguments);
    com::Variant rows(com::Arguments& arguments);

    // The order of these three matters: the forwarder is built from the two above it and, as
    // members are destroyed in reverse, goes before this object lets go of them.
    std::shared_ptr<Session> session_;
    com::ComPtr<com::EventSource> events_;
    std::unique_ptr<EventForwarder> forwarder_;
};

} // namespace excelserver
