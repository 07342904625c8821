#pragma once

#include <pybind11/pybind11.h>

namespace python {

// quenlow.AutomationObject: attribute access, assignment, calls, indexing,
// len() and iteration on a server object, each one call by member name
// (or, for calls and brackets on the object itself, of its default member).
void defineAutomationObject(pybind11::module_& module);

} // namespace python
