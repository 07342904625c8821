/*
 * Gives automation clients the collection of open workbooks, on top of a session shared with the
 * workbook objects it hands out. A static table ties member ids to handlers, which take their
 * arguments by position, act on the session and wrap a resulting workbook in an object. The list
 * itself lives in the session, so nothing is cached here.
 */
#include "platform/com/dispatch_object.h"
#include "platform/com/text.h"
#include "servers/excel/collection_index.h"
#include "servers/excel/excel_error.h"
#include "servers/excel/objects.h"

namespace excelserver {

namespace {

using namespace typelib::excel::constants;
constexpr const com::InterfaceInfo& info = typelib::excel::workbooks;

// The open workbooks, in the order they were opened or added.
class WorkbooksObject : public com::DispatchObject<WorkbooksObject> {
public:
    explicit WorkbooksObject(std::shared_ptr<Session> session)
        : DispatchObject(info), session_(std::move(session)) {}

    static std::span<const Binding> bindings() {
        // The default member and Item share one handler, so both ways of indexing give the same
        // result.
        static const Binding table[] = {
            {com::memberId(info, "_Default"), &WorkbooksObject::item},
            {com::memberId(info, "Item"), &WorkbooksObject::item},
            {com::memberId(info, "Count"), &WorkbooksObject::count},
            {com::memberId(info, "Add"), &WorkbooksObject::add},
            {com::memberId(info, "Open"), &WorkbooksObject::open},
            {com::memberId(info, "Close"), &WorkbooksObject::close},
        };
        return table;
    }

private:
    com::Variant item(com::Arguments& arguments) {
        return com::Variant(makeWorkbookObject(session_, workbookAt(*session_, arguments, 0)));
    }

    com::Variant count(com::Arguments&) {
        return com::Variant(static_cast<std::int32_t>(session_->workbooks().size()));
    }

    com::Variant add(com::Arguments& arguments) {
        // The session's setting decides the number of sheets unless xlWBATWorksheet is passed,
        // which gives exactly one.
        int sheets = session_->sheetsInNewWorkbook();
        if (!arguments.isOmitted(0)) {
            const com::Variant& template_ = arguments.value(0);
            // Testing for a text first means that a template's file name is never read as an
            // integer.
            if (template_.type() == com::VarType::BStr || arguments.integer(0) != xlWBATWorksheet)
                arguments.fail(applicationError, "takes no template but xlWBATWorksheet (-4167)");
            sheets = 1;
        }
        return com::Variant(makeWorkbookObject(session_, session_->addWorkbook(sheets)));
    }

    // The optional parameters after ReadOnly change nothing here: no member
    // ever asks a person anything, and links and converters do not exist.
    com::Variant open(com::Arguments& arguments) {
        std::u16string file = arguments.text(0);
        if (file.empty())
            arguments.fail(applicationError, "needs the name of a file");
        // Positions count from 0, so this is the third argument; the second is not read.
        bool readOnly = arguments.boolean(2, false);
        try {
            return com::Variant(
                makeWorkbookObject(session_, session_->openWorkbook(com::utf8(file), readOnly)));
        } catch (const ExcelError& error) {
            throw com::DispatchError(applicationError, error.what());
        }
    }

    // Closes every workbook without asking about changes.
    com::Variant close(com::Arguments&) {
        // The list is asked afresh on each turn, so the loop relies on closeWorkbook taking the
        // workbook out of it.
        while (!session_->workbooks().empty())
            session_->closeWorkbook(*session_->workbooks().back());
        return {};
    }

    std::shared_ptr<Session> session_;
};

} // namespace

com::ComPtr<com::IDispatch> makeWorkbooksObject(std::shared_ptr<Session> session) {
    return com::makeObject<WorkbooksObject>(std::move(session));
}

} // namespace excelserver
