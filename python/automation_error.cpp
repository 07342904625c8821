/*
 * Creates the Python exception type and raises instances of it from a Failure.
 * defineAutomationError() has to run before raise(), which builds its errors from the type stored
 * there.
 */
#include "python/automation_error.h"

#include "automation/error.h"
#include "platform/com/text.h"

namespace python {

namespace {

// Owned by the module object, which outlives every call.
PyObject* errorType = nullptr;

constexpr const char* errorDocumentation =
    "A failed automation call.\n\n"
    "str(error) is the message the call convention gives: the server's own\n"
    "description, else the system's message for the status, else\n"
    "'OLE error xxxxxxxx'.\n\n"
    "Attributes: hresult (the status as an unsigned 32-bit number), source and\n"
    "description (what the server said; None when it said nothing).";

// None means there was no exception information at all; a field left empty inside it still becomes
// a str.
py::object textOrNone(const std::optional<com::ExcepInfo>& exception, std::u16string com::ExcepInfo::*field) {
    if (!exception)
        return py::none();
    return py::str(com::utf8((*exception).*field));
}

} // namespace

void defineAutomationError(py::module_& module) {
    errorType =
        PyErr_NewExceptionWithDoc("quenlow.AutomationError", errorDocumentation, PyExc_Exception, nullptr);
    if (!errorType)
        throw py::error_already_set();
    module.add_object("AutomationError", py::handle(errorType));
}

Failure failureOf(com::HRESULT code) {
    return Failure{automation::failureMessage(code, {}), code, std::nullopt};
}

void raise(const Failure& failure) {
    py::object error = py::reinterpret_borrow<py::object>(errorType)(py::str(failure.message));
    // HRESULT is signed and failures are negative; the cast lets a script compare with the usual
    // form, so 0x80040200 arrives as 2147746304.
    error.attr("hresult") = py::int_(static_cast<std::uint32_t>(failure.code));
    error.attr("source") = textOrNone(failure.exception, &com::ExcepInfo::source);
    error.attr("description") = textOrNone(failure.exception, &com::ExcepInfo::description);
    // The error must be set before the throw, because error_already_set takes over the one that is
    // current in the interpreter.
    PyErr_SetObject(errorType, error.ptr());
    throw py::error_already_set();
}

} // namespace python
