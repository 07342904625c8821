#pragma once

#include "platform/com/member_table.h"
#include "platform/com/unknown.h"

#include <span>
#include <string_view>
#include <vector>

namespace python {

// The interfaces of the object libraries an object may answer (events left out).
std::span<const com::InterfaceInfo* const> objectInterfaces();
// The event interfaces of the object libraries.
std::span<const com::InterfaceInfo* const> eventInterfaces();

// How a Python attribute of an object is used: a member that the object
// library calls a method is handed out as a bound callable; anything else is
// read at once.
enum class AttributeUse { Read, Call };

struct MemberUse {
    AttributeUse use = AttributeUse::Read;
    // The member's entry, when the object's interface is known.
    const com::MemberInfo* member = nullptr;
    // True when some interface of the libraries has a member of the name.
    bool described = false;
};

// Which interface of the object libraries an object answers, found out by
// asking the object for them (QueryInterface) only as far as a question
// needs it: when every interface with a member of a name agrees on how the
// member is used, nothing is asked. Called with the GIL held, which is let go
// while the object is asked.
class InterfaceIdentity {
public:
    // The interface found, or null while none is.
    const com::InterfaceInfo* known() const { return found_; }

    // How the member `name` is used on `object`.
    MemberUse useOf(com::IUnknown& object, std::u16string_view name);

    // The object's interface, asking for every one not yet refused; null
    // when the object answers none of the libraries'.
    const com::InterfaceInfo* identify(com::IUnknown& object);

private:
    bool answers(com::IUnknown& object, const com::InterfaceInfo& info);

    const com::InterfaceInfo* found_ = nullptr;
    bool complete_ = false;
    std::vector<const com::InterfaceInfo*> refused_;
};

AttributeUse useOf(const com::MemberInfo& member);

} // namespace python
