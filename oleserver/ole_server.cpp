/*
 * Holds one server object and keeps an event subscription in step with it. Connect finds or
 * creates the object, and ConnectTo takes one from the caller; both pass it to subscribe, which
 * records a connection point only on success. Disconnect undoes both parts, and interface_ alone
 * decides whether the component counts as connected.
 */
#include "oleserver/ole_server.h"

#include "automation/error.h"
#include "platform/com/activation.h"
#include "platform/com/running_object_table.h"

namespace oleserver {

OleServer::OleServer(const ServerData& data)
    : data_(data), sink_(com::makeObject<EventSink>(data.eventsId)) {}

OleServer::~OleServer() {
    Disconnect();
}

void OleServer::Connect() {
    if (interface_ || connectKind_ == ckAttachToInterface)
        return;
    com::ComPtr<com::IUnknown> object;
    if (com::failed(com::GetActiveObject(data_.classId, object.put())) || !object) {
        com::HRESULT status = com::CoCreateInstance(data_.classId, nullptr,
                                                    com::CLSCTX_INPROC_SERVER | com::CLSCTX_LOCAL_SERVER,
                                                    com::IUnknown::iid, object.putVoid());
        if (com::failed(status))
            automation::raiseFailure(status, {});
        if (!object)
            automation::raiseFailure(com::E_POINTER, {});
    }
    subscribe(object);
    com::ComPtr<com::IDispatch> held;
    if (com::failed(object->QueryInterface(data_.interfaceId, held.putVoid())) || !held) {
        // Disconnect would return at once here, since interface_ is still empty, so the
        // subscription has to be ended directly.
        unsubscribe();
        throw automation::Error("Interface not supported", com::E_NOINTERFACE);
    }
    interface_ = std::move(held);
}

void OleServer::Disconnect() noexcept {
    if (!interface_)
        return;
    // The subscription ends while the object is still held; after the release the server might
    // already be gone.
    unsubscribe();
    interface_.reset();
}

void OleServer::ConnectTo(com::ComPtr<com::IDispatch> object) {
    // Ends the old subscription first, because connectionPoint_ and cookie_ have room for only
    // one.
    Disconnect();
    interface_ = std::move(object);
    if (interface_)
        subscribe(com::ComPtr<com::IUnknown>(interface_));
}

com::ComPtr<com::IDispatch> OleServer::defaultInterface() {
    Connect();
    if (!interface_)
        automation::raiseFailure(com::E_POINTER, {});
    return interface_;
}

void OleServer::subscribe(const com::ComPtr<com::IUnknown>& object) {
    auto container = object.query<com::IConnectionPointContainer>();
    if (!container)
        return;
    com::ComPtr<com::IConnectionPoint> point;
    if (com::failed(container->FindConnectionPoint(data_.eventsId, point.put())) || !point)
        return;
    std::uint32_t cookie = 0;
    if (com::failed(point->Advise(sink_.get(), &cookie)))
        return;
    // Stored only after Advise succeeds, so a set connectionPoint_ means cookie_ is valid for
    // Unadvise.
    connectionPoint_ = std::move(point);
    cookie_ = cookie;
}

void OleServer::unsubscribe() noexcept {
    if (!connectionPoint_)
        return;
    connectionPoint_->Unadvise(cookie_);
    connectionPoint_.reset();
    cookie_ = 0;
}

} // namespace oleserver
