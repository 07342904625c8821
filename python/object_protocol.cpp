/*
 * Gives a remote object its Python behaviour by mapping attribute access, calls, indexing, len()
 * and iteration onto late calls. Reading an attribute first asks the interface identity whether
 * the name is a method: methods become a bound callable, anything else is fetched at once. Calls
 * and indexing go to the default member, while the collection operations are built from Count and
 * Item. The listing, help text and repr draw on the same identity.
 */
#include "python/object_protocol.h"

#include "platform/com/text.h"
#include "python/bound_member.h"
#include "python/late_call.h"
#include "python/member_listing.h"
#include "python/value_conversion.h"

namespace python {

namespace {

using Object = std::shared_ptr<RemoteObject>;

constexpr const char* objectDocumentation =
    "A server object, driven by member names: obj.Name reads a property, obj.Name = v assigns one, "
    "obj.Method(a, Key=b) calls a method, obj(i) and obj[i] use the default member, len() and "
    "iteration use Count and Item. help() lists the members of its interface.";

bool isSpecialName(std::string_view name) {
    // The length test keeps out "__" and "___", in which the same underscores would satisfy both
    // the prefix and the suffix test.
    return name.size() >= 4 && name.starts_with("__") && name.ends_with("__");
}

// Python comes here only after its normal lookup has failed, so attributes defined on the class
// itself win over server members of the same name.
py::object getAttribute(const Object& self, const std::string& name) {
    // Python and its libraries probe objects for optional special methods. An AttributeError is
    // the answer they expect, and giving it here avoids a call to the server for each probe.
    if (isSpecialName(name))
        throw py::attribute_error("'quenlow.AutomationObject' has no attribute '" + name + "'");
    // Needed before the identity is consulted, which may query the object; the check inside the
    // late call would come too late for that.
    self->checkThread();
    MemberUse use;
    if (self->identity())
        use = self->interfaceIdentity().useOf(*self->identity(), com::utf16(name));
    // Nothing is called yet: the server sees the method only when the returned callable is used.
    if (use.use == AttributeUse::Call)
        return py::cast(BoundMember{self, name, use.member, automation::CallKind::Call});
    CallArguments none;
    com::Variant result;
    // Also the path for names that the libraries do not describe, so on such an object merely
    // reading obj.M already runs M.
    std::optional<Failure> failure = tryCallByName(*self, name, automation::CallKind::Call, none, &result);
    if (!failure)
        return toPython(result, self->cacheIds());
    // A property that cannot be read without arguments is handed out to be
    // called with them.
    if (failure->code == com::DISP_E_PARAMNOTOPTIONAL || failure->code == com::DISP_E_BADPARAMCOUNT)
        return py::cast(BoundMember{self, name, use.member,
                                    use.described ? automation::CallKind::Get : automation::CallKind::Call});
    // Other failures, an unknown name among them, surface as AutomationError and not as
    // AttributeError.
    raise(*failure);
}

// Unlike reading, every attribute assignment arrives here, so obj.x = 1 is always sent to the
// server and cannot store a Python attribute on the wrapper.
void setAttribute(const Object& self, const std::string& name, py::handle value) {
    CallArguments arguments;
    arguments.add(value);
    callByName(*self, name, automation::CallKind::Put, arguments, false);
}

void addIndices(CallArguments& arguments, py::handle key) {
    // Python passes obj[1, 2] as one tuple key, which becomes two arguments; obj[5] becomes one. A
    // list is not unpacked and stays a single argument.
    if (py::isinstance<py::tuple>(key))
        for (py::handle index : py::reinterpret_borrow<py::tuple>(key))
            arguments.add(index);
    else
        arguments.add(key);
}

// The name of the default member, for a call with named arguments.
std::string defaultMemberName(const Object& self) {
    const com::InterfaceInfo* info = nullptr;
    // This may query the object for its interfaces, a cost paid only when named arguments are
    // used.
    if (self->identity())
        info = self->interfaceIdentity().identify(*self->identity());
    const com::MemberInfo* member = info ? info->find(com::DISPID_VALUE) : nullptr;
    if (!member)
        throw py::type_error("named arguments need the default member's name, which the object libraries do "
                             "not give for this object; call the member by its name");
    return std::string(member->name);
}

py::object callDefault(const Object& self, py::args positional, py::kwargs named) {
    self->checkThread();
    CallArguments arguments(positional, named);
    // The call by id takes positional arguments only, so a call with names needs the member's own
    // name and goes by that instead.
    if (arguments.hasNamed())
        return callByName(*self, defaultMemberName(self), automation::CallKind::Call, arguments);
    // Both flags are passed because obj(i) does not say whether the default member is a method or
    // a property with parameters.
    return callDefaultMember(*self, com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET, arguments);
}

std::int32_t countOf(const Object& self) {
    CallArguments none;
    py::object count = callByName(*self, "Count", automation::CallKind::Call, none);
    // Throws when Count yields something that does not convert to a 32-bit integer.
    return count.cast<std::int32_t>();
}

// Holds a shared reference, so the collection outlives a loop over a temporary. The count is taken
// when iteration starts and is not refreshed, so items added during the loop do not extend it.
struct CollectionIterator {
    Object collection;
    std::int32_t count;
    std::int32_t next = 1;
};

py::object nextItem(CollectionIterator& iterator) {
    // With a count of 2 the calls yield Item(1) and Item(2), then next is 3 and the loop ends. A
    // count of 0 ends at once.
    if (iterator.next > iterator.count)
        throw py::stop_iteration();
    CallArguments index;
    // The position advances before the call is made, so after a failing Item the next step moves
    // on to the following index.
    index.add(py::int_(iterator.next++));
    return callByName(*iterator.collection, "Item", automation::CallKind::MethodOrGet, index);
}

const com::InterfaceInfo* interfaceOf(const Object& self) {
    self->checkThread();
    return self->identity() ? self->interfaceIdentity().identify(*self->identity()) : nullptr;
}

py::list listing(const Object& self) {
    py::list names;
    // Calls object.__dir__ directly, because dir() on the wrapper would come back to this function
    // and recurse.
    for (py::handle name : py::module_::import("builtins").attr("object").attr("__dir__")(py::cast(self)))
        names.append(name);
    if (const com::InterfaceInfo* info = interfaceOf(self))
        for (const std::string& name : memberNames(*info))
            names.append(py::str(name));
    return names;
}

std::string documentation(const Object& self) {
    if (const com::InterfaceInfo* info = interfaceOf(self))
        return describe(*info);
    return std::string(objectDocumentation) +
           "\n\nThis object answers no interface of the Word and Excel object libraries: its members are "
           "found by name when used.";
}

std::string representation(const Object& self) {
    // Uses only what is already known and asks the server nothing, so printing an object has no
    // side effects there. The interface name appears once some earlier use has identified it.
    const com::InterfaceInfo* info = self->interfaceIdentity().known();
    if (!info)
        return "<quenlow.AutomationObject>";
    return "<quenlow.AutomationObject " + std::string(info->library) + "." + std::string(info->name) + ">";
}

} // namespace

void defineAutomationObject(py::module_& module) {
    py::class_<CollectionIterator>(module, "CollectionIterator",
                                   "Iterates a collection from Item(1) to Item(Count).")
        .def("__iter__", [](py::object self) { return self; })
        .def("__next__", &nextItem);

    py::class_<RemoteObject, Object>(module, "AutomationObject", objectDocumentation)
        .def("__getattr__", &getAttribute)
        .def("__setattr__", &setAttribute)
        .def("__call__", &callDefault)
        .def("__getitem__",
             [](const Object& self, py::handle key) {
                 CallArguments arguments;
                 addIndices(arguments, key);
                 return callDefaultMember(*self, com::DISPATCH_PROPERTYGET, arguments);
             })
        .def("__setitem__",
             [](const Object& self, py::handle key, py::handle value) {
                 CallArguments arguments;
                 addIndices(arguments, key);
                 arguments.add(value);
                 // The value was added last, so back() is the value and not an index.
                 // Dereferencing first lets an object held by reference count as an object too.
                 bool byReference = arguments.arguments().back().value.dereferenced().isObject();
                 callDefaultMember(*self,
                                   byReference ? com::DISPATCH_PROPERTYPUTREF : com::DISPATCH_PROPERTYPUT,
                                   arguments);
             })
        .def("__len__", &countOf)
        .def("__iter__",
             [](const Object& self) {
                 // Each iteration gets its own iterator with its own position, so nested loops
                 // over one collection do not disturb each other.
                 return CollectionIterator{self, countOf(self)};
             })
        // An object is true whatever its Count: `if doc:` must not call the server.
        .def("__bool__", [](const Object&) { return true; })
        .def("__dir__", &listing)
        .def_property_readonly("__doc__", &documentation)
        .def("__repr__", &representation)
        .def("__eq__",
             [](const Object& self, py::handle other) {
                 // Two wrappers are equal when they share the identity pointer, even if they were
                 // obtained by separate calls; the hash below uses the same pointer to stay
                 // consistent.
                 return py::isinstance<RemoteObject>(other) &&
                        other.cast<RemoteObject&>().identity() == self->identity();
             })
        .def("__hash__", [](const Object& self) { return std::hash<const void*>()(self->identity()); });

    module.def(
        "call",
        [](const Object& self, const std::string& name, py::args positional, py::kwargs named) {
            CallArguments arguments(positional, named);
            // Skips the library lookup that attribute access makes, so the name is always called
            // with the given arguments and never read first.
            return callByName(*self, name, automation::CallKind::Call, arguments);
        },
        py::arg("object"), py::arg("name"),
        "Calls the member `name` of `object` as a method with the arguments given (positional, then named), "
        "whatever the object libraries say of it: for objects whose interface the libraries do not "
        "describe.");
}

} // namespace python
