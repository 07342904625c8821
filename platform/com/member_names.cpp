/*
 * Remembers what has been learned of remote objects so that member and argument numbers can be
 * shown as names. Lookups and tables are kept under side and object id. The two naming methods try
 * a learned name first, then a type table, where the process-wide library goes before the object's
 * own table. forget() drops all of it for one object, so a reused id starts without old names.
 */
#include "platform/com/member_names.h"

#include "platform/com/interface_library.h"
#include "platform/com/text.h"

namespace com::remote {

void MemberNames::learnLookup(Side side, wire::ObjectId object, std::span<const std::u16string> names,
                              std::span<const DispId> ids) {
    if (names.empty() || ids.size() < names.size())
        return;
    // ids[0] belongs to the member and the rest to its parameters: names {Open, Path} with ids {5,
    // 0} call member 5 Open and its parameter 0 Path.
    Member& member = objects_[{side, object}].members[ids[0]];
    member.name = names[0];
    for (std::size_t i = 1; i < names.size(); ++i)
        member.parameters[ids[i]] = names[i];
}

void MemberNames::learnTable(Side side, wire::ObjectId object, const InterfaceInfo* table) {
    objects_[{side, object}].table = table;
}

bool MemberNames::knowsTable(Side side, wire::ObjectId object) const {
    // A null table that was learned counts as known too: the field tells "nothing learned" apart
    // from "learned that there is none", and tableFor takes the pointer out of it.
    const Object* known = find(side, object);
    return known && known->table;
}

void MemberNames::forget(Side side, wire::ObjectId object) {
    objects_.erase({side, object});
}

const MemberNames::Object* MemberNames::find(Side side, wire::ObjectId object) const {
    auto found = objects_.find({side, object});
    return found == objects_.end() ? nullptr : &found->second;
}

const InterfaceInfo* MemberNames::tableFor(const Object* known, const Guid& iid) const {
    if (const InterfaceInfo* library = findInterfaceInfo(iid))
        return library;
    return known && known->table ? *known->table : nullptr;
}

std::u16string MemberNames::memberName(Side side, wire::ObjectId object, const Guid& iid,
                                       DispId member) const {
    const Object* known = find(side, object);
    if (known) {
        auto learned = known->members.find(member);
        if (learned != known->members.end())
            return learned->second.name;
    }
    const InterfaceInfo* table = tableFor(known, iid);
    const MemberInfo* info = table ? table->find(member) : nullptr;
    return info ? utf16(info->name) : std::u16string();
}

std::vector<std::u16string> MemberNames::argumentNames(Side side, wire::ObjectId object, const Guid& iid,
                                                       DispId member,
                                                       std::span<const DispId> namedIds) const {
    std::vector<std::u16string> names;
    if (namedIds.empty())
        return names;
    const Object* known = find(side, object);
    const Member* learned = nullptr;
    if (known) {
        auto found = known->members.find(member);
        if (found != known->members.end())
            learned = &found->second;
    }
    const InterfaceInfo* table = tableFor(known, iid);
    const MemberInfo* info = table ? table->find(member) : nullptr;
    // Walked from the back, since COM passes arguments last first: ids {2, 0} give the name of 0,
    // then that of 2.
    for (std::size_t i = namedIds.size(); i-- > 0;) {
        DispId id = namedIds[i];
        // This id marks the value of a property assignment and names no parameter, so the result
        // can be shorter than namedIds.
        if (id == DISPID_PROPERTYPUT)
            continue;
        if (learned) {
            auto parameter = learned->parameters.find(id);
            if (parameter != learned->parameters.end()) {
                names.push_back(parameter->second);
                continue;
            }
        }
        // A negative id would become a huge index in the cast. An id without a name is shown as
        // its number, 7 as "7".
        std::string_view name =
            info && id >= 0 ? info->parameter(static_cast<std::size_t>(id)) : std::string_view();
        names.push_back(name.empty() ? utf16(std::to_string(id)) : utf16(name));
    }
    return names;
}

} // namespace com::remote
