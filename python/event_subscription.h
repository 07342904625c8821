#pragma once

#include "platform/com/connection_point.h"
#include "python/remote_object.h"

#include <cstdint>
#include <memory>
#include <pybind11/pybind11.h>
#include <thread>

namespace python {

namespace py = pybind11;

// quenlow.EventSubscription, what quenlow.WithEvents gives: the handler
// subscribed to one outgoing interface of an object until close() (or the
// subscription's end).
class EventSubscription {
public:
    EventSubscription(std::shared_ptr<RemoteObject> object, com::ComPtr<com::IConnectionPoint> point,
                      std::uint32_t cookie, const com::InterfaceInfo& events, py::object handler);
    EventSubscription(const EventSubscription&) = delete;
    EventSubscription& operator=(const EventSubscription&) = delete;
    ~EventSubscription();

    // Ends the subscription; later events no longer reach the handler.
    void close();
    const com::InterfaceInfo& events() const { return events_; }
    const py::object& handler() const { return handler_; }
    const std::shared_ptr<RemoteObject>& object() const { return object_; }

private:
    void unsubscribe();

    std::shared_ptr<RemoteObject> object_;
    com::ComPtr<com::IConnectionPoint> point_;
    std::uint32_t cookie_;
    const com::InterfaceInfo& events_;
    py::object handler_;
    std::thread::id owner_;
};

// Subscribes `handler`'s On<Event> methods (OnDocumentOpen(doc)) to the
// events of `object`: the first event interface of the object libraries the
// object has a connection point for.
std::unique_ptr<EventSubscription> withEvents(const std::shared_ptr<RemoteObject>& object,
                                              py::object handler);

// Serves what arrives for this thread (events among it) until an event has
// reached a handler or `timeout` seconds have passed; the count of events
// handled.
int pump(double timeout);

void defineEvents(py::module_& module);

} // namespace python
