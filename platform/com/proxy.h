#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/frame.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace com::remote {

class Connection;
class ProxyManager;

// Answered by every proxy, never sent to the owner: tells the runtime that
// an object is the stand-in of a remote one.
struct IRemoteObject : IUnknown {
    using Base = IUnknown;
    static constexpr Guid iid = guid("{6C0A3F52-2B41-4C8E-9D57-51B0E2A7C3D1}");
    virtual ProxyManager* manager() = 0;
};

// One interface of a proxy; counts its references on the proxy's. A proxy
// keeps its facets in a list through them: most have one.
class Facet {
public:
    Facet(ProxyManager& manager, const Guid& iid) : manager_(manager), iid_(iid) {}
    virtual ~Facet() = default;
    virtual void* pointer() = 0;
    const Guid& iid() const { return iid_; }

    Facet* next() const { return next_.get(); }
    void setNext(std::unique_ptr<Facet> next) { next_ = std::move(next); }

protected:
    ProxyManager& manager_;
    Guid iid_;

private:
    std::unique_ptr<Facet> next_;
};

// The stand-in of one object of the peer: its identity (IUnknown) and
// whatever interfaces the owner said it answers. It holds the references
// the peer handed over and gives them back in one release frame when its
// own last reference goes.
class ProxyManager final : public IRemoteObject {
public:
    ProxyManager(std::shared_ptr<Connection> connection, wire::ObjectId id, std::uint8_t shapes);
    ProxyManager(const ProxyManager&) = delete;
    ProxyManager& operator=(const ProxyManager&) = delete;

    HRESULT QueryInterface(const Guid& iid, void** object) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    ProxyManager* manager() override { return this; }

    Connection& connection() const { return *connection_; }
    wire::ObjectId id() const { return id_; }
    std::uint8_t shapes() const { return shapes_; }
    void addRemoteReference() { ++remoteReferences_; }

    // The interface `iid` of a shape the owner confirmed; null for None.
    void* facet(const Guid& iid, wire::Shape shape);

    // A sink handed to a connection point: its calls are notifications,
    // sent one way.
    void markEventSink() { eventSink_ = true; }
    bool isEventSink() const { return eventSink_; }

    // The event interface of a connection point, once known.
    void setConnectionInterface(const Guid& iid) { connectionInterface_ = iid; }
    const Guid& connectionInterface() const { return connectionInterface_; }

private:
    ~ProxyManager();

    std::shared_ptr<Connection> connection_;
    wire::ObjectId id_;
    std::uint8_t shapes_;
    std::atomic<std::uint32_t> references_{0};
    std::uint32_t remoteReferences_ = 1;
    // The facets made, the latest first.
    std::unique_ptr<Facet> facets_;
    // The interface `iid`'s facet, if made.
    Facet* facetFor(const Guid& iid) const;
    bool eventSink_ = false;
    Guid connectionInterface_;
};

// The proxy behind an object pointer, when it is one.
ProxyManager* proxyOf(IUnknown* object);

} // namespace com::remote
