/*
 * Turns each typed Excel member into one call on the wrapped dispatch interface and converts the
 * result to the declared type. Property reads go through get, methods through method, and Open
 * through invoke because it also passes a locale. Results that are objects pass through objectOf
 * and are wrapped again, so calls can be chained from Application down to a Range. Range uses id
 * constants checked at compile time, while the other classes look their ids up by member name.
 */
#include "scenarios/excel/excel_interface.h"

#include "automation/error.h"
#include "automation/typed_call.h"
#include "platform/com/error_info.h"

#include <vector>

namespace scenarios::xl {

namespace xlib = typelib::excel;

// The ids in the header are written out as numbers. Each is compared with the library's table
// here, so a wrong one stops the build instead of calling another member.
static_assert(memberId(xlib::range, "SpecialCells") == Range::SpecialCellsId);
static_assert(memberId(xlib::range, "Activate") == Range::ActivateId);
static_assert(memberId(xlib::range, "Row") == Range::RowId);
static_assert(memberId(xlib::range, "Column") == Range::ColumnId);
static_assert(memberId(xlib::range, "Item") == Range::ItemId);
static_assert(memberId(xlib::range, "Value2") == Range::Value2Id);

// Value is passed in its place even when it is the omitted-argument marker, since the arguments
// are positional.
Range Range::SpecialCells(std::int32_t Type, const com::Variant& Value) const {
    return Range(objectOf(method(SpecialCellsId, {com::Variant(Type), Value})));
}

com::Variant Range::Activate() const {
    return method(ActivateId);
}

std::int32_t Range::Row() const {
    return integerOf(get(RowId));
}

std::int32_t Range::Column() const {
    return integerOf(get(ColumnId));
}

// A property read that takes arguments, row before column. The result stays a variant, so it can
// be handed on as a corner of Application::Range.
com::Variant Range::Item(const com::Variant& RowIndex, const com::Variant& ColumnIndex) const {
    return get(ItemId, {RowIndex, ColumnIndex});
}

com::Variant Range::Value2() const {
    return get(Value2Id);
}

Range Worksheet::Cells() const {
    return Range(objectOf(get(memberId(xlib::worksheet, "Cells"))));
}

// A null pointer, a refused query and a query that succeeds without giving a pointer all end in
// the same error. On success the wrapper takes over the reference the query returned.
Worksheet asWorksheet(const com::ComPtr<com::IDispatch>& sheet) {
    com::ComPtr<com::IDispatch> worksheet;
    if (!sheet || com::failed(sheet->QueryInterface(xlib::worksheet.iid, worksheet.putVoid())) || !worksheet)
        throw automation::Error("Interface not supported", com::E_NOINTERFACE);
    return Worksheet(std::move(worksheet));
}

// Returned unwrapped because a sheet in Excel need not be a worksheet; asWorksheet does the
// narrowing.
com::ComPtr<com::IDispatch> Sheets::Item(const com::Variant& Index) const {
    return objectOf(get(memberId(xlib::sheets, "Item"), {Index}));
}

Sheets Workbook::Worksheets() const {
    return Sheets(objectOf(get(memberId(xlib::workbook, "Worksheets"))));
}

Workbook Workbooks::Open(const std::u16string& Filename, const com::Variant& UpdateLinks,
                         const com::Variant& ReadOnly, const com::Variant& Format,
                         const com::Variant& Password, const com::Variant& WriteResPassword,
                         const com::Variant& IgnoreReadOnlyRecommended, const com::Variant& Origin,
                         const com::Variant& Delimiter, const com::Variant& Editable,
                         const com::Variant& Notify, const com::Variant& Converter,
                         const com::Variant& AddToMru, com::Lcid lcid) const {
    // The braces keep the thirteen arguments in Open's declared order. The locale travels beside
    // them and is not one of them.
    return Workbook(
        objectOf(invoke(memberId(xlib::workbooks, "Open"), com::DISPATCH_METHOD,
                        {com::Variant(Filename), UpdateLinks, ReadOnly, Format, Password, WriteResPassword,
                         IgnoreReadOnlyRecommended, Origin, Delimiter, Editable, Notify, Converter, AddToMru},
                        lcid)));
}

Workbook Workbooks::Item(const com::Variant& Index) const {
    return Workbook(objectOf(get(memberId(xlib::workbooks, "Item"), {Index})));
}

Workbooks Application::Workbooks() const {
    // Inside Application the names Workbooks and Range mean its own members, so the classes need
    // the xl qualifier here and in the methods below.
    return xl::Workbooks(objectOf(get(memberId(xlib::application, "Workbooks"))));
}

Range Application::ActiveCell() const {
    return xl::Range(objectOf(get(memberId(xlib::application, "ActiveCell"))));
}

Range Application::Cells() const {
    return xl::Range(objectOf(get(memberId(xlib::application, "Cells"))));
}

Range Application::Range(const com::Variant& Cell1, const com::Variant& Cell2) const {
    return xl::Range(objectOf(get(memberId(xlib::application, "Range"), {Cell1, Cell2})));
}

// Whatever Quit returns is dropped; a failed call still raises.
void Application::Quit() const {
    method(memberId(xlib::application, "Quit"));
}

Application application(oleserver::ExcelApplication& component) {
    return Application(component.defaultInterface());
}

} // namespace scenarios::xl
