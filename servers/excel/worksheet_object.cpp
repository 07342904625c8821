/*
 * Exposes one worksheet to automation clients by mapping member names to functions that read or
 * change it. A call reaches a function through the bindings table, and that function first goes
 * through sheet(), which refuses a sheet whose workbook is closed. Cell, range, row and column
 * members are then handed to helpers declared elsewhere, which get the session and the sheet. The
 * object holds no sheet data of its own, just shared ownership of the session and the worksheet.
 */
#include "platform/com/dispatch_object.h"
#include "platform/com/text.h"
#include "servers/excel/excel_error.h"
#include "servers/excel/objects.h"
#include "servers/excel/sheet_members.h"

namespace excelserver {

namespace {

constexpr const com::InterfaceInfo& info = typelib::excel::worksheet;

class WorksheetObject : public com::DispatchObject<WorksheetObject> {
public:
    WorksheetObject(std::shared_ptr<Session> session, std::shared_ptr<Worksheet> sheet)
        : DispatchObject(info), session_(std::move(session)), sheet_(std::move(sheet)) {}

    static std::span<const Binding> bindings() {
        // Built on the first call and kept as a static, so the returned span stays valid. Name,
        // Cells and Range list a second function that takes assignments; the other members list
        // one.
        static const Binding table[] = {
            {com::memberId(info, "Name"), &WorksheetObject::name, &WorksheetObject::putName},
            {com::memberId(info, "Cells"), &WorksheetObject::cells, &WorksheetObject::putCells},
            {com::memberId(info, "Range"), &WorksheetObject::range, &WorksheetObject::putRange},
            {com::memberId(info, "Activate"), &WorksheetObject::activate},
            {com::memberId(info, "UsedRange"), &WorksheetObject::usedRange},
            {com::memberId(info, "Index"), &WorksheetObject::index},
            {com::memberId(info, "Columns"), &WorksheetObject::columns},
            {com::memberId(info, "Rows"), &WorksheetObject::rows},
        };
        return table;
    }

private:
    // The shared pointer keeps the sheet alive after its workbook closes, so a null workbook() is
    // what tells a client's leftover reference from a usable one. The callers go on to use the
    // workbook unchecked, so they rely on fail not returning.
    Worksheet& sheet(const com::Arguments& arguments) const {
        if (!sheet_->workbook())
            arguments.fail(applicationError, "cannot be used: the workbook of sheet '" +
                                                 com::utf8(sheet_->name()) + "' was closed");
        return *sheet_;
    }

    com::Variant name(com::Arguments& arguments) { return com::Variant(sheet(arguments).name()); }

    void putName(com::Arguments& arguments) {
        Worksheet& target = sheet(arguments);
        std::u16string name = arguments.putText();
        if (auto problem = sheetNameProblem(name))
            arguments.fail(applicationError, "cannot take '" + com::utf8(name) + "': " + *problem);
        // The sheet itself is passed too, as the question is whether another sheet has the name.
        if (target.workbook()->isSheetNameTaken(name, &target))
            arguments.fail(applicationError,
                           "cannot take '" + com::utf8(name) + "': another sheet has that name");
        // The name is moved last, after the messages that quote it, and the session is told once
        // the sheet already has its new name.
        target.setName(std::move(name));
        session_->notifySheetRenamed(target);
    }

    com::Variant cells(com::Arguments& arguments) {
        // Called for its check alone; the helper works from the shared pointer.
        sheet(arguments);
        return sheetCells(session_, sheet_, arguments);
    }
    void putCells(com::Arguments& arguments) {
        sheet(arguments);
        putSheetCells(session_, sheet_, arguments);
    }
    com::Variant range(com::Arguments& arguments) {
        sheet(arguments);
        return sheetRange(session_, sheet_, true, arguments);
    }
    void putRange(com::Arguments& arguments) {
        sheet(arguments);
        putSheetRange(session_, sheet_, true, arguments);
    }

    com::Variant activate(com::Arguments& arguments) {
        try {
            // An ExcelError becomes the dispatch error a client is told, with its text kept.
            session_->activate(sheet(arguments));
        } catch (const ExcelError& error) {
            throw com::DispatchError(applicationError, error.what());
        }
        return {};
    }

    com::Variant usedRange(com::Arguments& arguments) {
        // A sheet without cells has no used area, so a default CellArea stands in and the client
        // still gets a range.
        CellArea area = sheet(arguments).usedArea().value_or(CellArea{});
        return com::Variant(makeRangeObject(session_, sheet_, area));
    }

    com::Variant index(com::Arguments& arguments) {
        Worksheet& target = sheet(arguments);
        // Clients count sheets from 1, so position 0 in the workbook is reported as 1 and position
        // 2 as 3.
        return com::Variant(static_cast<std::int32_t>(target.workbook()->indexOf(target).value_or(0) + 1));
    }

    com::Variant columns(com::Arguments& arguments) {
        sheet(arguments);
        return columnsOfSheet(session_, sheet_, arguments);
    }
    com::Variant rows(com::Arguments& arguments) {
        sheet(arguments);
        return rowsOfSheet(session_, sheet_, arguments);
    }

    std::shared_ptr<Session> session_;
    std::shared_ptr<Worksheet> sheet_;
};

} // namespace

com::ComPtr<com::IDispatch> makeWorksheetObject(std::shared_ptr<Session> session,
                                                std::shared_ptr<Worksheet> sheet) {
    return com::makeObject<WorksheetObject>(std::move(session), std::move(sheet));
}

} // namespace excelserver
