/*
 * Gives automation clients the worksheets of one workbook as a collection that can be counted and
 * indexed. Each call first checks that the session still lists the workbook as open, then asks the
 * workbook itself, so the collection keeps no list of its own and sheets added later show up.
 */
#include "platform/com/dispatch_object.h"
#include "platform/com/text.h"
#include "servers/excel/collection_index.h"
#include "servers/excel/objects.h"

#include <algorithm>

namespace excelserver {

namespace {

constexpr const com::InterfaceInfo& sheetsInfo = typelib::excel::sheets;

// The worksheets of a workbook, in tab order.
class SheetsObject : public com::DispatchObject<SheetsObject> {
public:
    SheetsObject(std::shared_ptr<Session> session, std::shared_ptr<Workbook> workbook)
        : DispatchObject(sheetsInfo), session_(std::move(session)), workbook_(std::move(workbook)) {}

    static std::span<const Binding> bindings() {
        // _Default and Item share a method, so indexing the collection directly and calling Item
        // give the same sheet.
        static const Binding table[] = {
            {com::memberId(sheetsInfo, "_Default"), &SheetsObject::item},
            {com::memberId(sheetsInfo, "Item"), &SheetsObject::item},
            {com::memberId(sheetsInfo, "Count"), &SheetsObject::count},
        };
        return table;
    }

private:
    // Members reach the workbook through here and not through workbook_, because a client can keep
    // this object after the workbook was closed.
    Workbook& workbook(const com::Arguments& arguments) const {
        const auto& open = session_->workbooks();
        if (std::find(open.begin(), open.end(), workbook_) == open.end())
            arguments.fail(applicationError,
                           "cannot be used: the workbook '" + com::utf8(workbook_->name()) + "' was closed");
        return *workbook_;
    }

    com::Variant item(com::Arguments& arguments) {
        return com::Variant(makeWorksheetObject(session_, sheetAt(workbook(arguments), arguments, 0)));
    }
    com::Variant count(com::Arguments& arguments) {
        // Narrowed to 32 bits, the integer size the variant is given here.
        return com::Variant(static_cast<std::int32_t>(workbook(arguments).sheetCount()));
    }

    std::shared_ptr<Session> session_;
    // Shared ownership keeps the workbook's name readable for the failure message after it was
    // closed.
    std::shared_ptr<Workbook> workbook_;
};

} // namespace

com::ComPtr<com::IDispatch> makeSheetsObject(std::shared_ptr<Session> session,
                                             std::shared_ptr<Workbook> workbook) {
    return com::makeObject<SheetsObject>(std::move(session), std::move(workbook));
}

} // namespace excelserver
