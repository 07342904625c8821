/*
 * Makes calls on a remote object, by member name or by the default member's id, and turns the
 * outcome into Python terms. Both paths check the thread first, let go of the GIL only around the
 * call itself, and carry an automation error out as a Failure, so that it is raised once the GIL
 * is held again.
 */
#include "python/late_call.h"

#include "automation/error.h"
#include "automation/typed_call.h"
#include "python/value_conversion.h"

namespace python {

namespace {
Failure failureOf(const automation::Error& error, const RemoteObject& object) {
    Failure failure{error.what(), error.code(), std::nullopt};
    // The exception details come from the object's observer; without one the failure carries just
    // message and code.
    if (object.observer())
        failure.exception = object.observer()->lastException();
    return failure;
}
} // namespace

std::optional<Failure> tryCallByName(RemoteObject& object, std::string_view member, automation::CallKind kind,
                                     CallArguments& arguments, com::Variant* result) {
    object.checkThread();
    std::optional<Failure> failure;
    py::gil_scoped_release unlocked;
    try {
        automation::invoke(object.callTarget(), member, kind, arguments.arguments(), result);
    } catch (const automation::Error& error) {
        failure = failureOf(error, object);
    }
    return failure;
}

py::object callByName(RemoteObject& object, std::string_view member, automation::CallKind kind,
                      CallArguments& arguments, bool wantsResult) {
    com::Variant result;
    if (auto failure = tryCallByName(object, member, kind, arguments, wantsResult ? &result : nullptr))
        raise(*failure);
    // Reached only on success, since raise leaves by exception: after a failed call the
    // by-reference arguments are not read back.
    arguments.readBack(object.cacheIds());
    return toPython(result, object.cacheIds());
}

py::object callDefaultMember(RemoteObject& object, std::uint16_t flags, CallArguments& arguments) {
    object.checkThread();
    if (!object.observer())
        raise(Failure{"Variant does not reference an automation object", com::E_NOINTERFACE, std::nullopt});
    // Taken before the GIL is let go, and kept in a local that outlives the call.
    std::vector<com::Variant> values = arguments.values();
    com::Variant result;
    std::optional<Failure> failure;
    {
        py::gil_scoped_release unlocked;
        try {
            result = automation::typedInvoke(*object.observer(), com::DISPID_VALUE, flags, values);
        } catch (const automation::Error& error) {
            failure = failureOf(error, object);
        }
    }
    if (failure)
        raise(*failure);
    arguments.readBack(object.cacheIds());
    return toPython(result, object.cacheIds());
}

} // namespace python
