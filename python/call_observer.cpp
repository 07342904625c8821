#include "python/call_observer.h"

#include <algorithm>

namespace python {

namespace {
std::u16string keyOf(std::span<const std::u16string> names) {
    std::u16string key;
    for (const auto& name : names) {
        key += name;
        key += u'\0';
    }
    return key;
}
} // namespace

com::HRESULT CallObserver::GetIDsOfNames(const com::Guid& riid, std::span<const std::u16string> names,
                                         com::Lcid lcid, std::span<com::DispId> ids) {
    lastException_.reset();
    if (!cacheIds_)
        return target_->GetIDsOfNames(riid, names, lcid, ids);
    std::u16string key = keyOf(names);
    if (auto known = ids_.find(key); known != ids_.end() && known->second.size() <= ids.size()) {
        std::copy(known->second.begin(), known->second.end(), ids.begin());
        return com::S_OK;
    }
    com::HRESULT status = target_->GetIDsOfNames(riid, names, lcid, ids);
    // Only answers the server gave in full are kept: an unknown name is asked
    // again, as the server may learn it.
    if (status == com::S_OK)
        ids_.emplace(std::move(key), std::vector<com::DispId>(ids.begin(), ids.begin() + names.size()));
    return status;
}

com::HRESULT CallObserver::Invoke(com::DispId member, const com::Guid& riid, com::Lcid lcid,
                                  std::uint16_t flags, const com::DispParams& params, com::Variant* result,
                                  com::ExcepInfo* excepInfo, std::uint32_t* argumentError) {
    lastException_.reset();
    com::ExcepInfo own;
    com::ExcepInfo* exception = excepInfo ? excepInfo : &own;
    com::HRESULT status =
        target_->Invoke(member, riid, lcid, flags, params, result, exception, argumentError);
    // Set after the call: a call made meanwhile (from an event handler) must
    // not leave its own failure here.
    if (status == com::DISP_E_EXCEPTION)
        lastException_ = *exception;
    else
        lastException_.reset();
    return status;
}

} // namespace python
