/*
 * Converts Python arguments to automation values and carries by-reference results back. The
 * referenced values and their ByRef objects sit in two lists of equal length, which readBack()
 * matches by position after the call.
 */
#include "python/call_arguments.h"

#include "python/value_conversion.h"

namespace python {

CallArguments::CallArguments(const py::args& positional, const py::kwargs& named) {
    arguments_.reserve(positional.size() + named.size());
    for (py::handle value : positional)
        add(value);
    for (auto [name, value] : named) {
        arguments_.push_back(automation::named(name.cast<std::string>(), argumentOf(value)));
        hasNamed_ = true;
    }
}

void CallArguments::add(py::handle value) {
    arguments_.push_back(argumentOf(value));
}

automation::Argument CallArguments::argumentOf(py::handle value) {
    if (!py::isinstance<ByReference>(value))
        return automation::Argument(toVariant(value));
    // Appending to a deque does not move its elements, so pointers given out for earlier arguments
    // stay valid.
    referenced_.push_back(toVariant(value.cast<ByReference&>().value));
    references_.push_back(py::reinterpret_borrow<py::object>(value));
    return automation::Argument(com::Variant::byRef(&referenced_.back()));
}

// Names are not carried over, so this stands for the whole call only when hasNamed() is false.
std::vector<com::Variant> CallArguments::values() const {
    std::vector<com::Variant> values;
    values.reserve(arguments_.size());
    for (const auto& argument : arguments_)
        values.push_back(argument.value);
    return values;
}

void CallArguments::readBack(bool cacheIds) {
    for (std::size_t i = 0; i < references_.size(); ++i)
        references_[i].cast<ByReference&>().value = toPython(referenced_[i], cacheIds);
}

} // namespace python
