#pragma once

#include "platform/com/member_table.h"

#include <span>

namespace typelib {

// Member ids must be unique within an interface: a lookup by id takes the
// first match.
constexpr bool memberIdsAreUnique(const com::InterfaceInfo& info) {
    for (std::size_t i = 0; i < info.members.size(); ++i)
        for (std::size_t j = i + 1; j < info.members.size(); ++j)
            if (info.members[i].id == info.members[j].id)
                return false;
    return true;
}

constexpr bool memberIdsAreUnique(std::span<const com::InterfaceInfo* const> interfaces) {
    for (const com::InterfaceInfo* info : interfaces)
        if (!memberIdsAreUnique(*info))
            return false;
    return true;
}

} // namespace typelib
