#pragma once

#include <cstdint>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

namespace com {

struct IConnectionPoint : IUnknown {
    using Base = IUnknown;
    static constexpr Guid iid = guid("{B196B286-BAB4-101A-B69C-00AA00341D07}");

    virtual HRESULT GetConnectionInterface(Guid* iid) = 0;
    // Subscribes `sink` (an object answering the event interface or
    // IDispatch); the cookie identifies the subscription for Unadvise.
    virtual HRESULT Advise(IUnknown* sink, std::uint32_t* cookie) = 0;
    virtual HRESULT Unadvise(std::uint32_t cookie) = 0;
};

struct IConnectionPointContainer : IUnknown {
    using Base = IUnknown;
    static constexpr Guid iid = guid("{B196B284-BAB4-101A-B69C-00AA00341D07}");

    virtual HRESULT FindConnectionPoint(const Guid& iid, IConnectionPoint** point) = 0;
};

// A server's connection point for one event interface: keeps the sinks and
// calls them by member id. A sink that fails or is gone is dropped; the
// server never learns of it.
class EventSource : public Implements<IConnectionPoint> {
public:
    explicit EventSource(const Guid& eventInterface) : eventInterface_(eventInterface) {}

    HRESULT GetConnectionInterface(Guid* iid) override;
    HRESULT Advise(IUnknown* sink, std::uint32_t* cookie) override;
    HRESULT Unadvise(std::uint32_t cookie) override;

    void fire(DispId member, std::vector<Variant> argumentsLastFirst = {});
    std::size_t sinkCount() const { return sinks_.size(); }
    // Lets go of every sink (the server is going away).
    void clear() { sinks_.clear(); }

private:
    struct Sink {
        std::uint32_t cookie;
        ComPtr<IDispatch> dispatch;
    };
    Guid eventInterface_;
    std::vector<Sink> sinks_;
    std::uint32_t nextCookie_ = 1;
};

} // namespace com
