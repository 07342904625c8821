#include "platform/com/dispatch_object.h"
#include "platform/com/text.h"
#include "servers/excel/collection_index.h"
#include "servers/excel/objects.h"

#include <algorithm>

namespace excelserver {

namespace {

constexpr const com::InterfaceInfo& info = typelib::excel::workbook;

class WorkbookObject : public com::DispatchObject<WorkbookObject> {
public:
    WorkbookObject(std::shared_ptr<Session> session, std::shared_ptr<Workbook> workbook)
        : DispatchObject(info), session_(std::move(session)), workbook_(std::move(workbook)) {}

    static std::span<const Binding> bindings() {
        static const Binding table[] = {
            {com::memberId(info, "Name"), &WorkbookObject::name},
            {com::memberId(info, "FullName"), &WorkbookObject::fullName},
            {com::memberId(info, "Path"), &WorkbookObject::path},
            {com::memberId(info, "Worksheets"), &WorkbookObject::sheets},
            {com::memberId(info, "Sheets"), &WorkbookObject::sheets},
            {com::memberId(info, "ActiveSheet"), &WorkbookObject::activeSheet},
            {com::memberId(info, "Activate"), &WorkbookObject::activate},
            {com::memberId(info, "Close"), &WorkbookObject::close},
            {com::memberId(info, "Saved"), &WorkbookObject::saved, &WorkbookObject::putSaved},
            {com::memberId(info, "Date1904"), &WorkbookObject::date1904},
            {com::memberId(info, "ReadOnly"), &WorkbookObject::readOnly},
        };
        return table;
    }

private:
    Workbook& workbook(const com::Arguments& arguments) const {
        const auto& open = session_->workbooks();
        if (std::find(open.begin(), open.end(), workbook_) == open.end())
            arguments.fail(applicationError,
                           "cannot be used: the workbook '" + com::utf8(workbook_->name()) + "' was closed");
        return *workbook_;
    }

    com::Variant name(com::Arguments& arguments) { return com::Variant(workbook(arguments).name()); }
    com::Variant fullName(com::Arguments& arguments) { return com::Variant(workbook(arguments).fullName()); }
    com::Variant path(com::Arguments& arguments) { return com::Variant(workbook(arguments).path()); }

    com::Variant sheets(com::Arguments& arguments) {
        Workbook& book = workbook(arguments);
        if (arguments.isOmitted(0))
            return com::Variant(makeSheetsObject(session_, workbook_));
        return com::Variant(makeWorksheetObject(session_, sheetAt(book, arguments, 0)));
    }

    com::Variant activeSheet(com::Arguments& arguments) {
        return com::Variant(makeWorksheetObject(session_, workbook(arguments).activeSheet()));
    }

    com::Variant activate(com::Arguments& arguments) {
        session_->activate(workbook(arguments));
        return {};
    }

    // Nothing is ever written: a workbook with changes closes only when they
    // may be dropped.
    com::Variant close(com::Arguments& arguments) {
        Workbook& book = workbook(arguments);
        if (arguments.boolean(0, false) && !book.saved())
            arguments.fail(applicationError,
                           "cannot save '" + com::utf8(book.name()) +
                               "': this Excel writes no files; close it with SaveChanges False");
        session_->closeWorkbook(book);
        return {};
    }

    com::Variant saved(com::Arguments& arguments) { return com::Variant(workbook(arguments).saved()); }
    void putSaved(com::Arguments& arguments) { workbook(arguments).setSaved(arguments.putBoolean()); }
    com::Variant date1904(com::Arguments& arguments) { return com::Variant(workbook(arguments).date1904()); }
    com::Variant readOnly(com::Arguments& arguments) { return com::Variant(workbook(arguments).readOnly()); }

    std::shared_ptr<Session> session_;
    std::shared_ptr<Workbook> workbook_;
};

} // namespace

com::ComPtr<com::IDispatch> makeWorkbookObject(std::shared_ptr<Session> session,
                                               std::shared_ptr<Workbook> workbook) {
    return com::makeObject<WorkbookObject>(std::move(session), std::move(workbook));
}

std::shared_ptr<Workbook> workbookOf(const Session& session, const Worksheet& sheet) {
    for (const auto& open : session.workbooks())
        if (open.get() == sheet.workbook())
            return open;
    return nullptr;
}

} // namespace excelserver
