#pragma once

#include "platform/com/call_observer.h"
#include "platform/com/member_table.h"

#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace com::remote {

// The member names one connection has met, to name the member ids of its
// calls: what lookups found, made or served, and the member table of each
// object whose interface is known. An object is the peer's where this
// process calls it (Side::Client) and this process's where it is served
// (Side::Server).
class MemberNames {
public:
    // What a lookup that succeeded found.
    void learnLookup(Side side, wire::ObjectId object, std::span<const std::u16string> names,
                     std::span<const DispId> ids);
    // The member table of an object (null: it has none).
    void learnTable(Side side, wire::ObjectId object, const InterfaceInfo* table);
    bool knowsTable(Side side, wire::ObjectId object) const;
    // Drops what was learned of an object that is gone.
    void forget(Side side, wire::ObjectId object);

    // The name of a member called through `iid`: what a lookup found, else
    // the object library's table of `iid`, else the object's own table;
    // empty when none of them knows it.
    std::u16string memberName(Side side, wire::ObjectId object, const Guid& iid, DispId member) const;
    // The names of the named arguments `namedIds` (passed last first) in the
    // order the caller wrote them, found the same way; the put value is
    // left out, and an id that no one names is given as its number.
    std::vector<std::u16string> argumentNames(Side side, wire::ObjectId object, const Guid& iid,
                                              DispId member, std::span<const DispId> namedIds) const;

private:
    struct Member {
        std::u16string name;
        std::unordered_map<DispId, std::u16string> parameters;
    };
    struct Object {
        std::unordered_map<DispId, Member> members;
        std::optional<const InterfaceInfo*> table;
    };
    using Key = std::pair<Side, wire::ObjectId>;
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept {
            return std::hash<wire::ObjectId>()(key.second * 2 + (key.first == Side::Server ? 1 : 0));
        }
    };

    const Object* find(Side side, wire::ObjectId object) const;
    const InterfaceInfo* tableFor(const Object* known, const Guid& iid) const;

    std::unordered_map<Key, Object, KeyHash> objects_;
};

} // namespace com::remote
