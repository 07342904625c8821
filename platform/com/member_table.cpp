/*
 * Answers questions about member tables: finds an interface by its id, a member by name or id, and
 * a parameter by its place in the member's comma-separated list. lookUpNames builds on these,
 * taking the first name as the member and the rest as that member's parameters.
 */
#include "platform/com/member_table.h"

#include "platform/com/text.h"

namespace com {

std::size_t MemberInfo::parameterCount() const {
    if (parameters.empty())
        return 0;
    // One more than the commas, so "a,b,c" counts 3; without the test above an empty list would
    // count 1.
    std::size_t count = 1;
    for (char c : parameters)
        if (c == ',')
            ++count;
    return count;
}

std::string_view MemberInfo::parameter(std::size_t index) const {
    std::string_view rest = parameters;
    for (std::size_t i = 0; i < index; ++i) {
        std::size_t comma = rest.find(',');
        // An index past the end gives an empty view: index 2 of "a,b" skips one comma and finds no
        // second.
        if (comma == std::string_view::npos)
            return {};
        rest.remove_prefix(comma + 1);
    }
    return rest.substr(0, rest.find(','));
}

std::optional<std::size_t> MemberInfo::parameterIndex(std::u16string_view name) const {
    std::size_t count = parameterCount();
    for (std::size_t i = 0; i < count; ++i)
        if (equalsIgnoringCase(name, parameter(i)))
            return i;
    return std::nullopt;
}

const MemberInfo* InterfaceInfo::find(std::u16string_view memberName) const {
    for (const auto& member : members)
        if (equalsIgnoringCase(memberName, member.name))
            return &member;
    return nullptr;
}

const MemberInfo* InterfaceInfo::find(DispId id) const {
    for (const auto& member : members)
        if (member.id == id)
            return &member;
    return nullptr;
}

const InterfaceInfo* findInterface(InterfaceList interfaces, const Guid& iid) {
    for (const auto* info : interfaces)
        if (info->iid == iid)
            return info;
    return nullptr;
}

HRESULT lookUpNames(const InterfaceInfo& info, std::span<const std::u16string> names, std::span<DispId> ids) {
    if (names.empty() || ids.size() < names.size())
        return E_INVALIDARG;
    // Set before the search, so that an id whose name is not found stays DISPID_UNKNOWN.
    for (auto& id : ids)
        id = DISPID_UNKNOWN;
    const MemberInfo* member = info.find(names[0]);
    if (!member)
        return DISP_E_UNKNOWNNAME;
    ids[0] = member->id;
    HRESULT hr = S_OK;
    // An unknown parameter does not end the loop: the later names still get their ids, though the
    // call fails.
    for (std::size_t i = 1; i < names.size(); ++i) {
        if (auto index = member->parameterIndex(names[i]))
            ids[i] = static_cast<DispId>(*index);
        else
            hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

} // namespace com
