#pragma once

// An in-process automation object that records what reaches it: every name
// lookup and every call, with the arguments as they arrived. Members answer
// through handlers set by the test; names it was not told of are unknown.

#include "platform/com/dispatch.h"
#include "platform/com/dispatch_object.h"
#include "platform/com/text.h"
#include "platform/com/unknown.h"
#include "tests/support/call_text.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

struct Lookup {
    std::vector<std::string> names;
    com::Lcid locale = 0;
};

struct Invocation {
    std::string member;
    com::DispId id = 0;
    com::Lcid locale = 0;
    std::uint16_t flags = 0;
    std::vector<com::Variant> args; // last-first, as they arrived
    std::vector<com::DispId> namedIds;
    bool resultAsked = false;
};

// Handlers may throw com::DispatchError to fail the call.
using Handler = std::function<com::Variant(const Invocation&)>;

class RecordingDispatch : public com::Implements<com::IDispatch> {
public:
    // Members get ids 1, 2, ... in the order they are declared; named
    // arguments get ids 100, 101, ... in the order their names are first
    // looked up.
    RecordingDispatch& member(const std::string& name, Handler handler = {}) {
        members_.push_back({name, static_cast<com::DispId>(members_.size() + 1), std::move(handler)});
        return *this;
    }
    com::DispId idOf(const std::string& name) const {
        for (const auto& entry : members_)
            if (entry.name == name)
                return entry.id;
        return com::DISPID_UNKNOWN;
    }
    // Names in `parameters` are the only named-argument names it knows;
    // empty means any.
    void knownParameters(std::vector<std::string> parameters) { parameters_ = std::move(parameters); }

    std::vector<Lookup> lookups;
    std::vector<Invocation> invocations;
    // When set, every call is also appended here as "Member" (for the order
    // of calls over several objects).
    std::shared_ptr<std::vector<std::string>> journal;

    com::HRESULT GetIDsOfNames(const com::Guid&, std::span<const std::u16string> names, com::Lcid locale,
                               std::span<com::DispId> ids) override {
        Lookup lookup{{}, locale};
        for (const auto& name : names)
            lookup.names.push_back(com::utf8(name));
        lookups.push_back(lookup);
        com::HRESULT status = com::S_OK;
        for (std::size_t i = 0; i < names.size(); ++i) {
            ids[i] = i == 0 ? memberId(names[i]) : parameterId(com::utf8(names[i]));
            if (ids[i] == com::DISPID_UNKNOWN)
                status = com::DISP_E_UNKNOWNNAME;
        }
        return status;
    }

    com::HRESULT Invoke(com::DispId id, const com::Guid&, com::Lcid locale, std::uint16_t flags,
                        const com::DispParams& params, com::Variant* result, com::ExcepInfo* excepInfo,
                        std::uint32_t*) override {
        const Entry* entry = nullptr;
        for (const auto& candidate : members_)
            if (candidate.id == id)
                entry = &candidate;
        if (!entry)
            return com::DISP_E_MEMBERNOTFOUND;
        Invocation invocation{entry->name,      id, locale, flags, params.args, params.namedIds,
                              result != nullptr};
        invocations.push_back(invocation);
        if (journal)
            journal->push_back(entry->name);
        if (!entry->handler)
            return com::S_OK;
        try {
            com::Variant value = entry->handler(invocation);
            if (result)
                *result = std::move(value);
            return com::S_OK;
        } catch (const com::DispatchError& error) {
            if (!excepInfo)
                return error.status();
            excepInfo->source = u"Recording";
            excepInfo->description = com::utf16(error.what());
            excepInfo->scode = error.status();
            return com::DISP_E_EXCEPTION;
        }
    }

private:
    struct Entry {
        std::string name;
        com::DispId id;
        Handler handler;
    };

    com::DispId memberId(std::u16string_view name) const {
        for (const auto& entry : members_)
            if (com::equalsIgnoringCase(name, entry.name))
                return entry.id;
        return com::DISPID_UNKNOWN;
    }
    com::DispId parameterId(const std::string& name) {
        if (!parameters_.empty() &&
            std::find(parameters_.begin(), parameters_.end(), name) == parameters_.end())
            return com::DISPID_UNKNOWN;
        auto [position, added] =
            parameterIds_.try_emplace(name, 100 + static_cast<com::DispId>(parameterIds_.size()));
        return position->second;
    }

    std::vector<Entry> members_;
    std::vector<std::string> parameters_;
    std::map<std::string, com::DispId> parameterIds_;
};

// An object that answers IUnknown and nothing else: no automation.
class PlainObject : public com::Implements<com::IUnknown> {};

// Counts its own references, for lifetime checks.
inline std::uint32_t referenceCount(com::IUnknown* object) {
    object->AddRef();
    return object->Release();
}

} // namespace testsupport
