#pragma once

#include "automation/call_by_name.h"
#include "platform/com/variant.h"

#include <deque>
#include <pybind11/pybind11.h>
#include <vector>

namespace python {

namespace py = pybind11;

// The arguments of one call from Python, positional then named, as
// automation values. A quenlow.ByRef argument goes as a reference to a value
// held here, which readBack() hands to the ByRef object after the call.
class CallArguments {
public:
    CallArguments() = default;
    CallArguments(const py::args& positional, const py::kwargs& named);
    CallArguments(const CallArguments&) = delete;
    CallArguments& operator=(const CallArguments&) = delete;

    // Appends one positional argument.
    void add(py::handle value);

    std::span<const automation::Argument> arguments() const { return arguments_; }
    bool hasNamed() const { return hasNamed_; }
    // The positional values, in order (for calls by member id).
    std::vector<com::Variant> values() const;

    // Gives every ByRef argument the value the server left for it.
    void readBack(bool cacheIds);

private:
    automation::Argument argumentOf(py::handle value);

    std::vector<automation::Argument> arguments_;
    // Addresses must stay put while the call is made.
    std::deque<com::Variant> referenced_;
    std::vector<py::object> references_;
    bool hasNamed_ = false;
};

} // namespace python
