#pragma once

#include "excel/range.h"
#include "excel/workbooks.h"
#include "oleserver/excel_application.h"

namespace excel {

// Excel's application object (_Application).
class Application : public automation::TypedObject {
public:
    using TypedObject::TypedObject;

    excel::Workbooks Workbooks() const;
    excel::Range ActiveCell() const;
    excel::Range Cells() const;
    excel::Range Range(const com::Variant& Cell1, const com::Variant& Cell2) const;
    void Quit() const;
};

// The application the component holds, the component connected first.
Application application(oleserver::ExcelApplication& component);

} // namespace excel
