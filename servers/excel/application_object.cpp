/*
 * Answers calls on the application object by matching member ids to handlers in a table and
 * passing the work to a shared session. Handlers that need a sheet go through activeSheet and from
 * there through activeWorkbook, which fails the call when no workbook is open. Results that are
 * objects are wrappers made from the session and the workbook, sheet or area concerned. Event
 * clients connect through the one connection point, which is cleared once a quit goes through.
 */
#include "servers/excel/application_object.h"

#include "platform/com/text.h"
#include "servers/excel/collection_index.h"
#include "servers/excel/excel_error.h"
#include "servers/excel/objects.h"
#include "servers/excel/sheet_members.h"

namespace excelserver {

namespace {
constexpr const com::InterfaceInfo& info = typelib::excel::application;
using Binding = ApplicationObject::Binding;
} // namespace

// The forwarder is given the session and the event source, so both must exist before it; they do
// because members are initialised in the order the class declares them.
ApplicationObject::ApplicationObject(TextWidth measure)
    : DispatchObject(info), session_(std::make_shared<Session>(std::move(measure))),
      events_(com::makeObject<com::EventSource>(typelib::excel::applicationEvents.iid)),
      forwarder_(std::make_unique<EventForwarder>(session_, events_)) {}

ApplicationObject::~ApplicationObject() = default;

// Pairs a member id with its read or call handler and, where the member can be assigned, a put
// handler as third entry. The table is static, so the ids are looked up once, on the first call.
// Worksheets and Sheets share one handler and give the same result.
std::span<const Binding> ApplicationObject::bindings() {
    static const Binding table[] = {
        {com::memberId(info, "Workbooks"), &ApplicationObject::workbooks},
        {com::memberId(info, "ActiveWorkbook"), &ApplicationObject::activeWorkbookMember},
        {com::memberId(info, "ActiveSheet"), &ApplicationObject::activeSheetMember},
        {com::memberId(info, "ActiveCell"), &ApplicationObject::activeCell},
        {com::memberId(info, "Cells"), &ApplicationObject::cells, &ApplicationObject::putCells},
        {com::memberId(info, "Range"), &ApplicationObject::range, &ApplicationObject::putRange},
        {com::memberId(info, "Visible"), &ApplicationObject::visible, &ApplicationObject::putVisible},
        {com::memberId(info, "Quit"), &ApplicationObject::quit},
        {com::memberId(info, "SheetsInNewWorkbook"), &ApplicationObject::sheetsInNewWorkbook,
         &ApplicationObject::putSheetsInNewWorkbook},
        {com::memberId(info, "Worksheets"), &ApplicationObject::sheets},
        {com::memberId(info, "Sheets"), &ApplicationObject::sheets},
        {com::memberId(info, "UserControl"), &ApplicationObject::userControl,
         &ApplicationObject::putUserControl},
        {com::memberId(info, "Columns"), &ApplicationObject::columns},
        {com::memberId(info, "Rows"), &ApplicationObject::rows},
    };
    return table;
}

com::HRESULT ApplicationObject::FindConnectionPoint(const com::Guid& iid, com::IConnectionPoint** point) {
    if (!point)
        return com::E_POINTER;
    *point = nullptr;
    // One event interface is offered; a request for another leaves *point null and returns the
    // standard code for no connection.
    if (iid != typelib::excel::applicationEvents.iid)
        return com::hresult(0x80040200); // CONNECT_E_NOCONNECTION
    *point = events_.get();
    // The pointer handed out carries a reference of its own, as COM requires, and the caller
    // releases it.
    events_->AddRef();
    return com::S_OK;
}

// Callers such as activeSheet use the result without a null check, so they rely on fail leaving
// this function by an exception.
std::shared_ptr<Workbook> ApplicationObject::activeWorkbook(const com::Arguments& arguments) const {
    auto workbook = session_->activeWorkbook();
    if (!workbook)
        arguments.fail(applicationError, "needs an open workbook, and none is open");
    return workbook;
}

std::shared_ptr<Worksheet> ApplicationObject::activeSheet(const com::Arguments& arguments) const {
    return activeWorkbook(arguments)->activeSheet();
}

com::Variant ApplicationObject::workbooks(com::Arguments&) {
    return com::Variant(makeWorkbooksObject(session_));
}

// Nothing (an empty object reference) while no workbook is open.
com::Variant ApplicationObject::activeWorkbookMember(com::Arguments&) {
    auto workbook = session_->activeWorkbook();
    return com::Variant(workbook ? makeWorkbookObject(session_, workbook) : nullptr);
}

com::Variant ApplicationObject::activeSheetMember(com::Arguments&) {
    // Asks the session directly and not through activeSheet, so having no workbook gives an empty
    // object reference here instead of a failed call.
    auto sheet = session_->activeSheet();
    return com::Variant(sheet ? makeWorksheetObject(session_, sheet) : nullptr);
}

// The active cell is wrapped as an area of one cell on the active sheet. The sheet is fetched
// once, so the cell and the range object belong to the same sheet.
com::Variant ApplicationObject::activeCell(com::Arguments& arguments) {
    auto sheet = activeSheet(arguments);
    return com::Variant(makeRangeObject(session_, sheet, CellArea::cell(sheet->activeCell())));
}

// Cells, Range, Columns and Rows on the application mean those of the active sheet. The sheet is
// looked up on each call, so the same call can reach another sheet after the active one changes.
com::Variant ApplicationObject::cells(com::Arguments& arguments) {
    return sheetCells(session_, activeSheet(arguments), arguments);
}

void ApplicationObject::putCells(com::Arguments& arguments) {
    putSheetCells(session_, activeSheet(arguments), arguments);
}

com::Variant ApplicationObject::range(com::Arguments& arguments) {
    return sheetRange(session_, activeSheet(arguments), false, arguments);
}

void ApplicationObject::putRange(com::Arguments& arguments) {
    putSheetRange(session_, activeSheet(arguments), false, arguments);
}

com::Variant ApplicationObject::visible(com::Arguments&) {
    return com::Variant(session_->visible());
}

void ApplicationObject::putVisible(com::Arguments& arguments) {
    session_->setVisible(arguments.putBoolean());
}

// The session decides whether the quit goes through. The event source is cleared when it reports
// the quit as requested; otherwise it is left as it was. The member itself returns an empty value.
com::Variant ApplicationObject::quit(com::Arguments&) {
    session_->quit();
    if (session_->quitRequested())
        events_->clear();
    return {};
}

com::Variant ApplicationObject::sheetsInNewWorkbook(com::Arguments&) {
    return com::Variant(static_cast<std::int32_t>(session_->sheetsInNewWorkbook()));
}

// An ExcelError from the session is turned into a failed call whose text starts with "cannot be
// set: " and ends with the session's reason. Exceptions of other types pass through unchanged.
void ApplicationObject::putSheetsInNewWorkbook(com::Arguments& arguments) {
    try {
        session_->setSheetsInNewWorkbook(arguments.putInteger());
    } catch (const ExcelError& error) {
        arguments.fail(applicationError, std::string("cannot be set: ") + error.what());
    }
}

// The index is optional: Worksheets alone gives the collection of sheets, while Worksheets(2)
// gives the sheet that sheetAt finds for the argument 2. Both forms need an open workbook, which
// is checked first.
com::Variant ApplicationObject::sheets(com::Arguments& arguments) {
    auto workbook = activeWorkbook(arguments);
    if (arguments.isOmitted(0))
        return com::Variant(makeSheetsObject(session_, workbook));
    return com::Variant(makeWorksheetObject(session_, sheetAt(*workbook, arguments, 0)));
}

com::Variant ApplicationObject::userControl(com::Arguments&) {
    return com::Variant(session_->userControl());
}

void ApplicationObject::putUserControl(com::Arguments& arguments) {
    session_->setUserControl(arguments.putBoolean());
}

com::Variant ApplicationObject::columns(com::Arguments& arguments) {
    return columnsOfSheet(session_, activeSheet(arguments), arguments);
}

com::Variant ApplicationObject::rows(com::Arguments& arguments) {
    return rowsOfSheet(session_, activeSheet(arguments), arguments);
}

} // namespace excelserver
