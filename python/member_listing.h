#pragma once

#include "platform/com/member_table.h"

#include <string>
#include <vector>

namespace python {

// "Open(FileName, ConfirmConversions, ...)" for a method or a property with
// parameters, the bare name for a property without.
std::string signatureOf(const com::MemberInfo& member);

// What a member is: "method", "property", "read-only property", ...
std::string kindOf(const com::MemberInfo& member);

// The interface's members, by name, for dir().
std::vector<std::string> memberNames(const com::InterfaceInfo& info);

// The text help() shows for an object of the interface: its library and
// name, then one line per member with its kind and parameter names.
std::string describe(const com::InterfaceInfo& info);

} // namespace python
