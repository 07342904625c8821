/*
 * Works out which interface of the Word and Excel tables an object answers, and so whether a
 * Python attribute is called or read. The tables are split once into object and event interfaces.
 * A question about a name is settled from the tables alone where possible; otherwise the object is
 * queried, and what it answers or refuses is kept so that later questions need no repeat query.
 */
#include "python/interface_identity.h"

#include "platform/typelib/excel_library.h"
#include "platform/typelib/word_library.h"

#include <algorithm>
#include <pybind11/pybind11.h>

namespace python {

namespace {

struct Libraries {
    std::vector<const com::InterfaceInfo*> objects;
    std::vector<const com::InterfaceInfo*> events;
};

bool isEventInterface(const com::InterfaceInfo& info) {
    return info.name.ends_with("Events");
}

const Libraries& libraries() {
    static const Libraries known = [] {
        Libraries made;
        // Word's tables come before Excel's, and queries follow this order, so an object that
        // answers several interfaces is known by the first one that succeeds.
        for (auto library : {typelib::word::interfaces(), typelib::excel::interfaces()})
            for (const com::InterfaceInfo* info : library)
                (isEventInterface(*info) ? made.events : made.objects).push_back(info);
        return made;
    }();
    return known;
}

} // namespace

std::span<const com::InterfaceInfo* const> objectInterfaces() {
    return libraries().objects;
}

std::span<const com::InterfaceInfo* const> eventInterfaces() {
    return libraries().events;
}

AttributeUse useOf(const com::MemberInfo& member) {
    return (member.kinds & com::Method) ? AttributeUse::Call : AttributeUse::Read;
}

bool InterfaceIdentity::answers(com::IUnknown& object, const com::InterfaceInfo& info) {
    if (std::find(refused_.begin(), refused_.end(), &info) != refused_.end())
        return false;
    com::ComPtr<com::IUnknown> asked;
    if (com::succeeded(object.QueryInterface(info.iid, asked.putVoid())) && asked) {
        // A found interface also completes the search: from here on useOf looks names up in this
        // one table.
        found_ = &info;
        complete_ = true;
        return true;
    }
    refused_.push_back(&info);
    return false;
}

MemberUse InterfaceIdentity::useOf(com::IUnknown& object, std::u16string_view name) {
    if (found_) {
        const com::MemberInfo* member = found_->find(name);
        return member ? MemberUse{python::useOf(*member), member, true} : MemberUse{};
    }
    std::vector<const com::InterfaceInfo*> candidates;
    for (const com::InterfaceInfo* info : objectInterfaces())
        if (info->find(name) && std::find(refused_.begin(), refused_.end(), info) == refused_.end())
            candidates.push_back(info);
    if (candidates.empty() || complete_)
        return MemberUse{};
    // With two candidates that both list a name as a property, the answer is Read without a query;
    // if one lists it as a method, the object has to be asked.
    AttributeUse first = python::useOf(*candidates.front()->find(name));
    bool agree = std::all_of(candidates.begin(), candidates.end(), [&](const com::InterfaceInfo* info) {
        return python::useOf(*info->find(name)) == first;
    });
    if (agree)
        return MemberUse{first, nullptr, true};
    pybind11::gil_scoped_release unlocked;
    for (const com::InterfaceInfo* info : candidates)
        if (answers(object, *info)) {
            const com::MemberInfo* member = info->find(name);
            return MemberUse{python::useOf(*member), member, true};
        }
    return MemberUse{};
}

const com::InterfaceInfo* InterfaceIdentity::identify(com::IUnknown& object) {
    if (!complete_) {
        pybind11::gil_scoped_release unlocked;
        for (const com::InterfaceInfo* info : objectInterfaces())
            if (answers(object, *info))
                break;
        // Set even when nothing answered, so a later call returns null without asking again.
        complete_ = true;
    }
    return found_;
}

} // namespace python
