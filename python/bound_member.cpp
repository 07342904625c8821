/*
 * Lets Python call a bound member, index it or assign through it. The three routes gather their
 * values in a CallArguments and pass it with the member's name to callByName(). Parentheses use
 * the kind the member was bound with, while brackets are only for properties.
 */
#include "python/bound_member.h"

#include "python/late_call.h"
#include "python/member_listing.h"

namespace python {

namespace {

// Python passes several indices as one tuple, so m[1, 2] adds two arguments and m[1] adds one.
void addIndices(CallArguments& arguments, py::handle key) {
    if (py::isinstance<py::tuple>(key))
        for (py::handle index : py::reinterpret_borrow<py::tuple>(key))
            arguments.add(index);
    else
        arguments.add(key);
}

// Runs before the indices are converted, so brackets on a method end in a TypeError without a call
// to the server.
void requireProperty(const BoundMember& bound) {
    if (bound.kind != automation::CallKind::Get)
        throw py::type_error(bound.name + " is a method: call it with parentheses");
}

std::string documentation(const BoundMember& bound) {
    if (!bound.member)
        return bound.name + "(...): a member the object libraries do not describe";
    return signatureOf(*bound.member) + ": " + kindOf(*bound.member);
}

} // namespace

void defineBoundMember(py::module_& module) {
    py::class_<BoundMember>(module, "BoundMember",
                            "A member of an automation object that is called: a method, or a property that "
                            "needs arguments (read with them, or indexed and assigned with brackets).")
        .def("__call__",
             [](BoundMember& bound, py::args positional, py::kwargs named) {
                 CallArguments arguments(positional, named);
                 return callByName(*bound.object, bound.name, bound.kind, arguments);
             })
        .def("__getitem__",
             [](BoundMember& bound, py::handle key) {
                 requireProperty(bound);
                 CallArguments arguments;
                 addIndices(arguments, key);
                 return callByName(*bound.object, bound.name, automation::CallKind::Get, arguments);
             })
        .def("__setitem__",
             [](BoundMember& bound, py::handle key, py::handle value) {
                 requireProperty(bound);
                 CallArguments arguments;
                 addIndices(arguments, key);
                 // The new value follows the indices: m[1, 2] = 5 sends 1, 2 and 5 in that order.
                 arguments.add(value);
                 callByName(*bound.object, bound.name, automation::CallKind::Put, arguments, false);
             })
        .def_property_readonly("__doc__", &documentation)
        .def("__repr__",
             [](const BoundMember& bound) { return "<quenlow.BoundMember " + documentation(bound) + ">"; });
}

} // namespace python
