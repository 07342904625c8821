#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/com/guid.h"

namespace com {

// How a member may be called.
enum MemberKind : std::uint16_t {
    Method = 1,
    Get = 2,
    Put = 4,
    PutRef = 8,
};

// One member of an interface: its name, its fixed id, how it may be called
// and its parameter names in order, separated by commas.
struct MemberInfo {
    std::string_view name;
    DispId id;
    std::uint16_t kinds;
    std::string_view parameters = {};

    std::size_t parameterCount() const;
    std::string_view parameter(std::size_t index) const;
    // The index of a parameter, found without regard to case.
    std::optional<std::size_t> parameterIndex(std::u16string_view name) const;
};

// One interface of an object library.
struct InterfaceInfo {
    std::string_view library; // "Word", "Excel": the source of its errors
    std::string_view name;    // "_Document"
    Guid iid;
    std::span<const MemberInfo> members;

    // Found without regard to case.
    const MemberInfo* find(std::u16string_view memberName) const;
    const MemberInfo* find(DispId id) const;
    // The id of a member; for tables written in the source.
    constexpr DispId idOf(std::string_view memberName) const {
        for (const auto& member : members)
            if (member.name == memberName)
                return member.id;
        return DISPID_UNKNOWN;
    }
};

// The id of a member in an interface's table; a name the table lacks stops
// the build.
consteval DispId memberId(const InterfaceInfo& info, std::string_view name) {
    DispId id = info.idOf(name);
    if (id == DISPID_UNKNOWN)
        throw "the interface has no member of that name";
    return id;
}

// An object library: the tables of its interfaces.
using InterfaceList = std::span<const InterfaceInfo* const>;
// The interface of the list with that id, or null.
const InterfaceInfo* findInterface(InterfaceList interfaces, const Guid& iid);

// Answered by objects whose members come from a member table, so that the
// runtime can name the members of the calls it serves (the call trace).
struct IMemberTable : IUnknown {
    using Base = IUnknown;
    static constexpr Guid iid = guid("{5B1E0C2A-6F3D-4C8E-9A71-2D4B8E6F1A03}");

    virtual const InterfaceInfo& memberTable() = 0;
};

// Resolves a member name and named-argument names as GetIDsOfNames does:
// named arguments get their parameter's index.
HRESULT lookUpNames(const InterfaceInfo& info, std::span<const std::u16string> names, std::span<DispId> ids);

} // namespace com
