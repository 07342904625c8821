#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/hresult.h"

#include <optional>
#include <pybind11/pybind11.h>
#include <string>

namespace python {

namespace py = pybind11;

// Makes quenlow.AutomationError, the one exception the module raises for a
// failed call: its message is the one the call convention words, and it
// carries `hresult` (the status, as an unsigned 32-bit number), `source` and
// `description` (what the server said, None when it said nothing).
void defineAutomationError(py::module_& module);

// What a failed call leaves behind: the message (UTF-8), the status and the
// server's own words when it gave any.
struct Failure {
    std::string message;
    com::HRESULT code = com::S_OK;
    std::optional<com::ExcepInfo> exception;
};

// The failure of a status without a call: the system's message for it.
Failure failureOf(com::HRESULT code);

// Raises AutomationError for `failure` (the GIL held).
[[noreturn]] void raise(const Failure& failure);

} // namespace python
