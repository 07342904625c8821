#pragma once

#include "platform/com/dispatch.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace python {

// The dispatch interface the module calls a server object through. It hands
// every call on to the object and, when asked to, remembers the ids its name
// lookups answered, so that late-bound calls on one object look each name
// (with its named arguments' names) up once. It keeps what the server said
// of the last call that failed with exception information, for the error's
// source and description.
class CallObserver final : public com::Implements<com::IDispatch> {
public:
    CallObserver(com::ComPtr<com::IDispatch> target, bool cacheIds)
        : target_(std::move(target)), cacheIds_(cacheIds) {}

    com::HRESULT GetIDsOfNames(const com::Guid& riid, std::span<const std::u16string> names, com::Lcid lcid,
                               std::span<com::DispId> ids) override;
    com::HRESULT Invoke(com::DispId member, const com::Guid& riid, com::Lcid lcid, std::uint16_t flags,
                        const com::DispParams& params, com::Variant* result, com::ExcepInfo* excepInfo,
                        std::uint32_t* argumentError) override;

    const com::ComPtr<com::IDispatch>& target() const { return target_; }
    // The exception information of the last call, when it failed with some.
    const std::optional<com::ExcepInfo>& lastException() const { return lastException_; }

private:
    com::ComPtr<com::IDispatch> target_;
    bool cacheIds_;
    // The names of one lookup joined by U+0000, and the ids answered.
    std::unordered_map<std::u16string, std::vector<com::DispId>> ids_;
    std::optional<com::ExcepInfo> lastException_;
};

} // namespace python
