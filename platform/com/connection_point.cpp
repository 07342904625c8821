/*
 * Keeps the subscribers of one event interface and calls them by member id. Advise stores a sink
 * under a fresh cookie, Unadvise removes the entry with that cookie, and fire calls the sinks in
 * the order they subscribed, dropping those whose status says the server is unavailable or
 * disconnected.
 */
#include "platform/com/connection_point.h"

#include <algorithm>

namespace com {

HRESULT EventSource::GetConnectionInterface(Guid* iid) {
    if (!iid)
        return E_POINTER;
    *iid = eventInterface_;
    return S_OK;
}

HRESULT EventSource::Advise(IUnknown* sink, std::uint32_t* cookie) {
    if (!sink || !cookie)
        return E_POINTER;
    ComPtr<IDispatch> dispatch;
    // A sink answers the event interface itself (a dispatch interface) or
    // plain IDispatch.
    if (failed(sink->QueryInterface(eventInterface_, dispatch.putVoid())) &&
        failed(sink->QueryInterface(IDispatch::iid, dispatch.putVoid())))
        return hresult(0x80040202); // CONNECT_E_CANNOTCONNECT
    *cookie = nextCookie_++;
    sinks_.push_back({*cookie, std::move(dispatch)});
    return S_OK;
}

HRESULT EventSource::Unadvise(std::uint32_t cookie) {
    auto found = std::find_if(sinks_.begin(), sinks_.end(), [&](const Sink& sink) { return sink.cookie == cookie; });
    if (found == sinks_.end())
        return hresult(0x80040200); // CONNECT_E_NOCONNECTION
    // Held until the function returns, so the sink is let go only after the list no longer
    // contains it.
    Sink removed = std::move(*found);
    sinks_.erase(found);
    return S_OK;
}

void EventSource::fire(DispId member, std::vector<Variant> argumentsLastFirst) {
    DispParams params{std::move(argumentsLastFirst), {}};
    // A sink may unsubscribe while it is called: iterate over a copy.
    std::vector<Sink> sinks = sinks_;
    for (const auto& sink : sinks) {
        // Results are not collected, and a sink that returns another failure stays subscribed.
        HRESULT hr = sink.dispatch->Invoke(member, IID_NULL, 0, DISPATCH_METHOD, params, nullptr, nullptr, nullptr);
        if (hr == RPC_S_SERVER_UNAVAILABLE || hr == RPC_E_DISCONNECTED)
            Unadvise(sink.cookie);
    }
}

} // namespace com
