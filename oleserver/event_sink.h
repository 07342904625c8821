#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/guid.h"

namespace oleserver {

// What a component subscribes to its server's events with. It answers the
// event interface and plain automation, and handles no event: every
// notification is accepted and dropped.
class EventSink : public com::Implements<com::IDispatch> {
public:
    explicit EventSink(const com::Guid& eventInterface) : eventInterface_(eventInterface) {}

    com::HRESULT GetIDsOfNames(const com::Guid& riid, std::span<const std::u16string> names, com::Lcid lcid,
                               std::span<com::DispId> ids) override;
    com::HRESULT Invoke(com::DispId member, const com::Guid& riid, com::Lcid lcid, std::uint16_t flags,
                        const com::DispParams& params, com::Variant* result, com::ExcepInfo* excepInfo,
                        std::uint32_t* argumentError) override;

protected:
    void* queryOther(const com::Guid& iid) override;

private:
    com::Guid eventInterface_;
};

} // namespace oleserver
