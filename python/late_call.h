#pragma once

#include "automation/call_by_name.h"
#include "python/automation_error.h"
#include "python/call_arguments.h"
#include "python/remote_object.h"

#include <optional>
#include <string_view>

namespace python {

// A call by member name on `object`, as the call convention makes it
// (automation::invoke), with the GIL let go while it waits. The result goes
// to `result` when one is asked for; a failure is handed back.
std::optional<Failure> tryCallByName(RemoteObject& object, std::string_view member, automation::CallKind kind,
                                     CallArguments& arguments, com::Variant* result);

// The same, the result converted to Python (None when not asked for) and a
// failure raised as AutomationError. By-reference arguments are read back.
py::object callByName(RemoteObject& object, std::string_view member, automation::CallKind kind,
                      CallArguments& arguments, bool wantsResult = true);

// A call of the object's default member (id 0) by id, with positional
// arguments (a put takes its value last), the GIL let go while it waits.
py::object callDefaultMember(RemoteObject& object, std::uint16_t flags, CallArguments& arguments);

} // namespace python
