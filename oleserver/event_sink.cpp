/*
 * Accepts a server's notifications without acting on them: queryOther lets the server reach the
 * sink as its event interface, and Invoke then reports success for whatever member id arrives.
 */
#include "oleserver/event_sink.h"

#include <algorithm>

namespace oleserver {

com::HRESULT EventSink::GetIDsOfNames(const com::Guid&, std::span<const std::u16string>, com::Lcid,
                                      std::span<com::DispId> ids) {
    std::fill(ids.begin(), ids.end(), com::DISPID_UNKNOWN);
    return com::DISP_E_UNKNOWNNAME;
}

com::HRESULT EventSink::Invoke(com::DispId, const com::Guid&, com::Lcid, std::uint16_t,
                               const com::DispParams&, com::Variant* result, com::ExcepInfo*,
                               std::uint32_t*) {
    if (result)
        result->clear();
    return com::S_OK;
}

void* EventSink::queryOther(const com::Guid& iid) {
    // Events arrive through Invoke, so the IDispatch pointer serves for both.
    return iid == eventInterface_ ? static_cast<com::IDispatch*>(this) : nullptr;
}

} // namespace oleserver
