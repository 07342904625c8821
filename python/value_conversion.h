#pragma once

#include "platform/com/variant.h"

#include <pybind11/pybind11.h>

namespace python {

namespace py = pybind11;

// quenlow.ByRef: an argument passed by reference; `value` holds what goes
// to the server and, after the call, what the server left there.
struct ByReference {
    py::object value;
};

// quenlow.ErrorValue: a value of the error kind (a cell's #N/A, the
// omitted-argument marker quenlow.Missing).
struct ErrorValue {
    com::HRESULT code;
};

// Python to automation value: None is the empty value; bool a Boolean; int a
// 32-bit integer where it fits, else a double; float a double; str a text;
// datetime.datetime (or date) a date; decimal.Decimal a currency amount; an
// automation object itself; ErrorValue an error value; a tuple or list of
// tuples or lists a two-dimensional array of rows, any other tuple or list a
// one-dimensional array, both with lower bound 1. Anything else raises
// TypeError; numbers out of range raise OverflowError; an object of another
// thread raises AutomationError with the wrong-thread status.
com::Variant toVariant(py::handle value);

// Automation value to Python, the other way round; objects it holds are
// wrapped (their ids cached per `cacheIds`), arrays become tuples (rows of
// tuples for two dimensions). The GIL must be held.
py::object toPython(const com::Variant& value, bool cacheIds);

} // namespace python
