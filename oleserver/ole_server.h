#pragma once

#include "oleserver/event_sink.h"
#include "platform/com/connection_point.h"
#include "platform/com/dispatch.h"
#include "platform/com/guid.h"

#include <cstdint>

namespace oleserver {

// How a component comes by its server's object.
enum ConnectionKind {
    // The running object of the class from the running-object table, else a
    // new object of the class.
    ckRunningOrNew,
    // Only what ConnectTo hands it; the component never finds or creates an
    // object by itself.
    ckAttachToInterface,
};

// The identifiers a component works with.
struct ServerData {
    com::Guid classId;     // the class found running or created
    com::Guid interfaceId; // the interface the component holds
    com::Guid eventsId;    // the event interface it subscribes to
};

// A component that stands for one object of an automation server: it holds
// at most one reference to the object, through the interface its ServerData
// names, and is subscribed to the object's events while it holds it.
// AutoConnect and AutoQuit are False for every component: none connects by
// itself, and none asks its server to quit when it lets go of it.
class OleServer {
public:
    explicit OleServer(const ServerData& data);
    // Disconnects, once more.
    virtual ~OleServer();
    OleServer(const OleServer&) = delete;
    OleServer& operator=(const OleServer&) = delete;

    bool AutoConnect() const { return false; }
    bool AutoQuit() const { return false; }
    ConnectionKind ConnectKind() const { return connectKind_; }
    void setConnectKind(ConnectionKind kind) { connectKind_ = kind; }

    // Makes sure the component holds its object. Nothing happens when it
    // holds one already (whether that server still lives is not asked), or
    // when its kind is ckAttachToInterface. Otherwise: the running object,
    // else a new one (in-process or local server); a creation failure raises
    // the system's message for its code and leaves the component holding
    // nothing. The object's events are subscribed to (a refusal is ignored),
    // then the object is asked for the component's interface; when it
    // refuses, the subscription just made is ended and "Interface not
    // supported" raised.
    void Connect();
    // Ends the event subscription (a failure, a server that is gone, are
    // ignored) and releases the object. Never fails.
    void Disconnect() noexcept;
    // Disconnects, then holds `object` and subscribes to its events (a
    // refusal is ignored).
    void ConnectTo(com::ComPtr<com::IDispatch> object);

    bool isConnected() const { return static_cast<bool>(interface_); }
    // The interface held after connecting as Connect does; fails when the
    // component still holds nothing (ckAttachToInterface before ConnectTo).
    com::ComPtr<com::IDispatch> defaultInterface();

private:
    void subscribe(const com::ComPtr<com::IUnknown>& object);
    void unsubscribe() noexcept;

    ServerData data_;
    ConnectionKind connectKind_ = ckRunningOrNew;
    com::ComPtr<com::IDispatch> interface_;
    com::ComPtr<EventSink> sink_;
    com::ComPtr<com::IConnectionPoint> connectionPoint_;
    std::uint32_t cookie_ = 0;
};

} // namespace oleserver
