/*
 * Turns an interface's member table into text for Python: sorted names for dir() and an aligned
 * listing for help(). Each line of the listing joins a member's signature to a phrase for its
 * kind.
 */
#include "python/member_listing.h"

#include "platform/com/guid.h"

#include <algorithm>

namespace python {

std::string signatureOf(const com::MemberInfo& member) {
    std::string text(member.name);
    // A method keeps its parentheses even without parameters, giving "Name()", while a property
    // without parameters stays a bare "Name".
    if ((member.kinds & com::Method) || member.parameterCount() > 0) {
        text += '(';
        for (std::size_t i = 0; i < member.parameterCount(); ++i) {
            if (i > 0)
                text += ", ";
            text += member.parameter(i);
        }
        text += ')';
    }
    return text;
}

std::string kindOf(const com::MemberInfo& member) {
    const bool method = member.kinds & com::Method;
    const bool get = member.kinds & com::Get;
    const bool put = member.kinds & (com::Put | com::PutRef);
    // The order of the tests matters: a member that is both method and get must be caught here, or
    // the next test would call it a plain method.
    if (method && get)
        return "method, or read as a property";
    if (method)
        return "method";
    if (get && put)
        return "property";
    if (get)
        return "read-only property";
    return "write-only property";
}

std::vector<std::string> memberNames(const com::InterfaceInfo& info) {
    std::vector<std::string> names;
    for (const auto& member : info.members)
        names.emplace_back(member.name);
    std::sort(names.begin(), names.end());
    return names;
}

std::string describe(const com::InterfaceInfo& info) {
    std::string text = std::string(info.library) + "." + std::string(info.name) + " " +
                       com::formatGuid(info.iid) +
                       "\n\nMembers (a method is called, a property read or assigned):\n";
    // Pointers are sorted because the table itself is const.
    std::vector<const com::MemberInfo*> members;
    for (const auto& member : info.members)
        members.push_back(&member);
    std::sort(members.begin(), members.end(), [](const com::MemberInfo* left, const com::MemberInfo* right) {
        return left->name < right->name;
    });
    for (const com::MemberInfo* member : members) {
        std::string signature = signatureOf(*member);
        text += "    " + signature;
        // Pads the kind to a common column: a 12-character signature gets 28 spaces, and one of 40
        // or more gets a single space so the two never run together.
        text += std::string(signature.size() < 40 ? 40 - signature.size() : 1, ' ');
        text += kindOf(*member) + "\n";
    }
    return text;
}

} // namespace python
