#pragma once

// The typed Excel interface "From Excel" calls: each member one call by
// member id from the Excel object library, its status checked, a failure
// raised as automation::Error with Excel's description.

#include "automation/typed_object.h"
#include "platform/com/variant.h"
#include "platform/oleserver/excel_application.h"
#include "platform/typelib/excel_library.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace scenarios::xl {

using automation::memberId;

// One Excel object reached through its dispatch interface.
class Object : public automation::TypedObject {
public:
    using TypedObject::TypedObject;
};

// Range, a dispatch interface: every member by its id.
class Range : public Object {
public:
    using Object::Object;

    static constexpr com::DispId SpecialCellsId = 410;
    static constexpr com::DispId ActivateId = 304;
    static constexpr com::DispId RowId = 257;
    static constexpr com::DispId ColumnId = 240;
    static constexpr com::DispId ItemId = 170;
    static constexpr com::DispId Value2Id = 1388;

    Range SpecialCells(std::int32_t Type, const com::Variant& Value) const;
    com::Variant Activate() const;
    std::int32_t Row() const;
    std::int32_t Column() const;
    com::Variant Item(const com::Variant& RowIndex, const com::Variant& ColumnIndex) const;
    com::Variant Value2() const;
};

class Worksheet : public Object {
public:
    using Object::Object;
    Range Cells() const;
};

// The object a Sheets collection hands out, as a worksheet: "Interface not
// supported" when it does not answer _Worksheet.
Worksheet asWorksheet(const com::ComPtr<com::IDispatch>& sheet);

class Sheets : public Object {
public:
    using Object::Object;
    com::ComPtr<com::IDispatch> Item(const com::Variant& Index) const;
};

class Workbook : public Object {
public:
    using Object::Object;
    Sheets Worksheets() const;
};

class Workbooks : public Object {
public:
    using Object::Object;
    Workbook Open(const std::u16string& Filename, const com::Variant& UpdateLinks,
                  const com::Variant& ReadOnly, const com::Variant& Format, const com::Variant& Password,
                  const com::Variant& WriteResPassword, const com::Variant& IgnoreReadOnlyRecommended,
                  const com::Variant& Origin, const com::Variant& Delimiter, const com::Variant& Editable,
                  const com::Variant& Notify, const com::Variant& Converter, const com::Variant& AddToMru,
                  com::Lcid lcid) const;
    Workbook Item(const com::Variant& Index) const;
};

// _Application.
class Application : public Object {
public:
    using Object::Object;
    xl::Workbooks Workbooks() const;
    xl::Range ActiveCell() const;
    xl::Range Cells() const;
    xl::Range Range(const com::Variant& Cell1, const com::Variant& Cell2) const;
    void Quit() const;
};

// The application the component holds.
Application application(oleserver::ExcelApplication& component);

} // namespace scenarios::xl
