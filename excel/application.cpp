/*
 * Forwards calls to Excel's application object: a member's id is looked up by name in the type
 * library's table, and a returned object is wrapped in its typed class.
 */
#include "excel/application.h"

#include "platform/typelib/excel_library.h"

namespace excel {

namespace {
using automation::memberId;
const com::InterfaceInfo& members = typelib::excel::application;
} // namespace

Workbooks Application::Workbooks() const {
    // The `excel::` is needed here, because inside a member function the plain name finds the
    // method, which hides the class.
    return excel::Workbooks(objectOf(get(memberId(members, "Workbooks"))));
}

Range Application::ActiveCell() const {
    return excel::Range(objectOf(get(memberId(members, "ActiveCell"))));
}

Range Application::Cells() const {
    return excel::Range(objectOf(get(memberId(members, "Cells"))));
}

Range Application::Range(const com::Variant& Cell1, const com::Variant& Cell2) const {
    return excel::Range(objectOf(get(memberId(members, "Range"), {Cell1, Cell2})));
}

void Application::Quit() const {
    method(memberId(members, "Quit"));
}

Application application(oleserver::ExcelApplication& component) {
    return Application(component.defaultInterface());
}

} // namespace excel
