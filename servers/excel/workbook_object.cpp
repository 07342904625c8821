/*
 * Exposes one workbook to automation clients: its names, sheets, state flags, and the calls that
 * activate, save and close it. Members first go through workbook(), which refuses a workbook the
 * session no longer lists. Save, SaveAs and Close meet in write(), which lets the session do the
 * saving and turns its ExcelError into a failure of the call. The file at the end also finds the
 * shared pointer of a sheet's workbook from the plain one the sheet holds.
 */
#include "platform/com/dispatch_object.h"
#include "platform/com/text.h"
#include "servers/excel/collection_index.h"
#include "servers/excel/excel_error.h"
#include "servers/excel/objects.h"

#include <algorithm>
#include <filesystem>

namespace excelserver {

namespace {

constexpr const com::InterfaceInfo& info = typelib::excel::workbook;

class WorkbookObject : public com::DispatchObject<WorkbookObject> {
public:
    WorkbookObject(std::shared_ptr<Session> session, std::shared_ptr<Workbook> workbook)
        : DispatchObject(info), session_(std::move(session)), workbook_(std::move(workbook)) {}

    static std::span<const Binding> bindings() {
        // Worksheets and Sheets lead to the same method. Saved is the one member with a second
        // method, for setting it; the others can only be read or called.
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
            {com::memberId(info, "Save"), &WorkbookObject::save},
            {com::memberId(info, "SaveAs"), &WorkbookObject::saveAs},
        };
        return table;
    }

private:
    // Compares by identity, so another open workbook of the same name does not count. The object
    // still owns its closed workbook, which is why the message can name it.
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
        // Without an index the result is the collection, which gets the shared pointer because it
        // may outlive this object; with one it is that sheet itself.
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

    // Saves with SaveChanges True, into Filename when it is given.
    com::Variant close(com::Arguments& arguments) {
        Workbook& book = workbook(arguments);
        // With SaveChanges left out or False, changes are dropped without a question. With True, a
        // workbook already marked as saved is not written, even when a file name is given.
        if (arguments.boolean(0, false) && !book.saved()) {
            if (arguments.isOmitted(1))
                saveInPlace(book, arguments);
            else
                saveInto(book, arguments.text(1), arguments);
        }
        // Comes last: a failed save leaves through arguments.fail, so the workbook stays open and
        // its changes are not lost. The reference stays valid through the call because workbook_
        // shares ownership.
        session_->closeWorkbook(book);
        return {};
    }

    com::Variant save(com::Arguments& arguments) {
        saveInPlace(workbook(arguments), arguments);
        return {};
    }

    // The file name as given; a relative one is taken from the working
    // folder, and one without an extension gets ".xls".
    com::Variant saveAs(com::Arguments& arguments) {
        Workbook& book = workbook(arguments);
        saveInto(book, arguments.text(0), arguments);
        return {};
    }

    void saveInPlace(Workbook& book, const com::Arguments& arguments) {
        const std::filesystem::path file(com::utf8(book.fullName()));
        // A workbook that was never saved has its bare name as full name, such as "Book1", and
        // that is not an absolute path.
        if (!file.is_absolute())
            arguments.fail(applicationError,
                           "cannot save '" + com::utf8(book.name()) +
                               "': it has no file yet; save it with SaveAs and a file name");
        // Applies to saving in place only; saveInto makes no such check, which is what lets SaveAs
        // work for a read-only workbook.
        if (book.readOnly())
            arguments.fail(applicationError,
                           "cannot save '" + com::utf8(book.name()) +
                               "': it is read-only; save it with SaveAs under another name");
        write(book, file, arguments);
    }

    void saveInto(Workbook& book, const std::u16string& fileName, const com::Arguments& arguments) {
        if (fileName.empty())
            arguments.fail(applicationError,
                           "cannot save '" + com::utf8(book.name()) + "': the file name is empty");
        std::filesystem::path file(com::utf8(fileName));
        // "report" becomes "report.xls", while "report.v2" keeps its name because ".v2" counts as
        // an extension. The += appends to the name itself, where /= would start a new path
        // component.
        if (!file.has_extension())
            file += ".xls";
        std::error_code ignored;
        // Made absolute because the full name has to be an absolute path for a later Save to work.
        // With the working folder "/work", "../out/a.xls" becomes "/out/a.xls".
        write(book, std::filesystem::absolute(file, ignored).lexically_normal(), arguments);
    }

    void write(Workbook& book, const std::filesystem::path& file, const com::Arguments& arguments) {
        try {
            session_->saveWorkbook(book, file);
        } catch (const ExcelError& error) {
            arguments.fail(applicationError, error.what());
        }
    }

    com::Variant saved(com::Arguments& arguments) { return com::Variant(workbook(arguments).saved()); }
    // A client that sets this to True makes a later Close with SaveChanges skip the save, since
    // close() looks at the same flag.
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

// The sheet's plain pointer is only compared, not followed, and the result shares ownership with
// the session. A sheet let go by its workbook points to null, matches no open workbook and gives
// null, so callers must expect that.
std::shared_ptr<Workbook> workbookOf(const Session& session, const Worksheet& sheet) {
    for (const auto& open : session.workbooks())
        if (open.get() == sheet.workbook())
            return open;
    return nullptr;
}

} // namespace excelserver
