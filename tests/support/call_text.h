#pragma once

#include "platform/com/variant.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// An object that names itself where a value holding it is written down
// ("Dispatch:Range(1,2)"); the recording stand-ins of Word and Excel do.
class NamedObject {
public:
    virtual ~NamedObject() = default;
    virtual const std::string& name() const = 0;
};

// A value as a test writes it down: "Empty", "I4:12", "Bool:-1",
// "BStr:text", "R8:2.5", "&I4:1" (by reference), "Dispatch:Range(1,2)" (a
// NamedObject), "Dispatch", "Dispatch:null", "Error:80020004",
// "Array[1..5,1..4]". A floating-point number is written with up to 15
// significant digits (R4: 7) as printf's %g writes it, or with as many as
// it takes to read back exactly.
std::string describe(const com::Variant& value);
std::vector<std::string> describe(const std::vector<com::Variant>& values);

// The kinds of call that Invoke's `flags` ask for, as "method", "get",
// "put" and "putref" joined by '|'.
std::string kindOf(std::uint16_t flags);

// `parts` joined by ", ".
std::string joined(const std::vector<std::string>& parts);

} // namespace testsupport
