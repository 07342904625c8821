#pragma once

#include "automation/call_by_name.h"
#include "platform/com/member_table.h"
#include "python/remote_object.h"

#include <memory>
#include <pybind11/pybind11.h>
#include <string>

namespace python {

namespace py = pybind11;

// quenlow.BoundMember: a member of an object that is called rather than
// read, as `doc.Range` is before `(0, 5)`. A method is called as a method;
// a property that needs arguments (Excel's `Range`) is read with them as
// index arguments, and may be indexed and assigned with brackets:
// `sheet.Range["A1"] = 5`.
struct BoundMember {
    std::shared_ptr<RemoteObject> object;
    std::string name;
    // The member's library entry when the object's interface is known.
    const com::MemberInfo* member = nullptr;
    // Call for a method, Get for a property with index arguments.
    automation::CallKind kind = automation::CallKind::Call;
};

void defineBoundMember(py::module_& module);

} // namespace python
