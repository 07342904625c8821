/*
 * Connects a Python handler to a server object's events. withEvents() tries the known event
 * interfaces in turn and registers an EventSink at the first connection point it finds; the
 * EventSubscription it returns ends that registration when closed or destroyed on its own thread.
 * Events come in while that thread serves its endpoint, as pump() does, and the sink turns them
 * into Python method calls, counted per thread so that pump() knows when to return. The GIL is
 * released while waiting and during Advise and Unadvise, so the sink takes it again for itself.
 */
#include "python/event_subscription.h"

#include "platform/com/connection.h"
#include "platform/com/endpoint.h"
#include "python/automation_error.h"
#include "python/deferred_release.h"
#include "python/interface_identity.h"
#include "python/value_conversion.h"

#include <chrono>

namespace python {

namespace {

constexpr com::HRESULT CONNECT_E_NOCONNECTION = com::hresult(0x80040200);

// Events handed to a handler on this thread, for pump().
thread_local std::uint64_t eventsHandled = 0;

// The sink the server calls: each event goes to the handler's method named
// "On" and the event's name, with the event's arguments; an event the
// handler has no method for is dropped.
class EventSink final : public com::Implements<com::IDispatch> {
public:
    EventSink(const com::InterfaceInfo& events, py::object handler, bool cacheIds)
        : events_(events), handler_(new py::object(std::move(handler))), cacheIds_(cacheIds) {}

    ~EventSink() override {
        // The runtime may let go of the sink with the GIL released, or after
        // the interpreter has ended (then the handler is left as it is).
        if (Py_IsInitialized()) {
            // Deleting the py::object drops a Python reference, which needs the GIL.
            py::gil_scoped_acquire locked;
            delete handler_;
        }
    }

    com::HRESULT GetIDsOfNames(const com::Guid&, std::span<const std::u16string> names, com::Lcid,
                               std::span<com::DispId> ids) override {
        return com::lookUpNames(events_, names, ids);
    }

    com::HRESULT Invoke(com::DispId member, const com::Guid&, com::Lcid, std::uint16_t,
                        const com::DispParams& params, com::Variant* result, com::ExcepInfo*,
                        std::uint32_t*) override {
        if (result)
            result->clear();
        // This lookup touches no Python object, so an unknown event is dropped without taking the
        // GIL.
        const com::MemberInfo* event = events_.find(member);
        if (!event || !Py_IsInitialized())
            return com::S_OK;
        py::gil_scoped_acquire locked;
        try {
            py::object method = py::getattr(*handler_, ("On" + std::string(event->name)).c_str(), py::none());
            if (method.is_none())
                return com::S_OK;
            // Automation arguments are stored last first, so they are read backwards: of three,
            // arguments[0] comes from args[2].
            py::tuple arguments(params.args.size());
            for (std::size_t i = 0; i < params.args.size(); ++i)
                arguments[i] = toPython(params.args[params.args.size() - 1 - i], cacheIds_);
            // Counted before the call, so an event whose handler raises still ends a pump(). A
            // pump() started inside the handler also has this event in its starting count and does
            // not return because of it.
            ++eventsHandled;
            method(*arguments);
        } catch (py::error_already_set& error) {
            // A handler's failure is the script's to see, not the server's.
            error.discard_as_unraisable(("quenlow: handling the event " + std::string(event->name)).c_str());
        } catch (const std::exception& error) {
            // PyErr_WriteUnraisable reports the current Python error, so the C++ one is first
            // turned into one.
            PyErr_SetString(PyExc_RuntimeError, error.what());
            PyErr_WriteUnraisable(nullptr);
        }
        return com::S_OK;
    }

protected:
    // A server may ask the sink for the event interface by its own id; the same IDispatch answers,
    // as events arrive through Invoke.
    void* queryOther(const com::Guid& iid) override {
        return iid == events_.iid ? static_cast<com::IDispatch*>(this) : nullptr;
    }

private:
    // Kept by reference, so the interface description must outlive the sink.
    const com::InterfaceInfo& events_;
    // Held through a pointer so that it can be left undestroyed.
    py::object* handler_;
    bool cacheIds_;
};

} // namespace

// Has to be built on the thread that called Advise, because owner_ is taken from the current
// thread.
EventSubscription::EventSubscription(std::shared_ptr<RemoteObject> object,
                                     com::ComPtr<com::IConnectionPoint> point, std::uint32_t cookie,
                                     const com::InterfaceInfo& events, py::object handler)
    : object_(std::move(object)), point_(std::move(point)), cookie_(cookie), events_(events),
      handler_(std::move(handler)), owner_(std::this_thread::get_id()) {}

EventSubscription::~EventSubscription() {
    if (std::this_thread::get_id() == owner_) {
        unsubscribe();
    } else if (point_) {
        // Not unsubscribed: only the owning thread may call. The sink goes
        // when the server's connection does.
        releaseOnThread(owner_, com::Variant::fromUnknown(com::ComPtr<com::IUnknown>(point_.get())));
        // Let go only after the reference is queued, so that the last one is not dropped on this
        // thread.
        point_.reset();
    }
}

// An empty point_ marks a subscription that has ended, so closing twice does nothing, and the
// thread is checked only while there is something to end.
void EventSubscription::close() {
    if (!point_)
        return;
    object_->checkThread();
    unsubscribe();
}

void EventSubscription::unsubscribe() {
    if (!point_)
        return;
    // Emptied before the GIL is released: other Python code may run during Unadvise, and a close()
    // made then must find nothing left to do.
    com::ComPtr<com::IConnectionPoint> point = std::move(point_);
    py::gil_scoped_release unlocked;
    // A server that is gone has dropped the sink already.
    point->Unadvise(cookie_);
}

std::unique_ptr<EventSubscription> withEvents(const std::shared_ptr<RemoteObject>& object,
                                              py::object handler) {
    object->checkThread();
    com::ComPtr<com::IConnectionPointContainer> container;
    if (object->identity())
        container = com::ComPtr<com::IUnknown>(object->identity()).query<com::IConnectionPointContainer>();
    if (!container)
        raise(Failure{"The object has no events", CONNECT_E_NOCONNECTION, std::nullopt});
    com::ComPtr<com::IConnectionPoint> point;
    const com::InterfaceInfo* events = nullptr;
    // With no candidates to try, the search ends in the same error as one without a match.
    com::HRESULT status = CONNECT_E_NOCONNECTION;
    {
        // No Python object may be touched in this block; errors are raised after it, once the GIL
        // is held again.
        py::gil_scoped_release unlocked;
        for (const com::InterfaceInfo* candidate : eventInterfaces()) {
            status = container->FindConnectionPoint(candidate->iid, point.put());
            if (com::succeeded(status) && point) {
                events = candidate;
                break;
            }
            // A server that is gone answers no more questions.
            if (status == com::RPC_S_SERVER_UNAVAILABLE || status == com::RPC_E_DISCONNECTED)
                break;
        }
    }
    if (!events) {
        // Another status, such as that of a lost server, is reported with its own message.
        if (status == CONNECT_E_NOCONNECTION)
            raise(Failure{"The object has no events of the Word or Excel object libraries", status,
                          std::nullopt});
        raise(failureOf(status));
    }
    auto sink = com::makeObject<EventSink>(*events, handler, object->cacheIds());
    std::uint32_t cookie = 0;
    {
        py::gil_scoped_release unlocked;
        status = point->Advise(static_cast<com::IDispatch*>(sink.get()), &cookie);
        // Dropped while the GIL is released: after a failed Advise this may destroy the sink,
        // whose destructor takes the GIL itself. After a successful one the server's reference
        // keeps it alive.
        sink.reset();
    }
    if (com::failed(status))
        raise(failureOf(status));
    return std::make_unique<EventSubscription>(object, std::move(point), cookie, *events, std::move(handler));
}

// A timeout of zero or less still makes one pass over what is ready before the deadline is looked
// at.
int pump(double timeout) {
    using Clock = std::chrono::steady_clock;
    releaseDeferred();
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(timeout > 0 ? timeout : 0));
    // The counter is not reset, so the result is a difference: starting at 7 and ending at 9
    // returns 2.
    const std::uint64_t before = eventsHandled;
    com::remote::Endpoint& endpoint = com::remote::Endpoint::current();
    for (;;) {
        {
            py::gil_scoped_release unlocked;
            // Frames read along with an earlier call's answer come first.
            for (const auto& connection : endpoint.connections())
                if (connection->isOpen())
                    connection->serveBuffered();
            // Waits only when the buffered frames brought no event. With 250 ms left and nothing
            // arriving, the waits are about 100, 100 and 50 ms.
            if (eventsHandled == before) {
                auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
                // In slices, so that Ctrl-C is seen while a long pump waits.
                endpoint.serveReady(static_cast<int>(std::clamp<long long>(left, 0, 100)));
            }
        }
        // Python's signal handlers need the GIL, so this stands outside the unlocked block.
        if (PyErr_CheckSignals() != 0)
            throw py::error_already_set();
        if (eventsHandled != before || Clock::now() >= deadline)
            break;
    }
    return static_cast<int>(eventsHandled - before);
}

void defineEvents(py::module_& module) {
    // In a with statement, leaving the block closes the subscription; __exit__ returns None, so an
    // exception from the block goes on.
    py::class_<EventSubscription>(module, "EventSubscription",
                                  "A handler subscribed to an object's events; close() ends it.")
        .def("close", &EventSubscription::close, "Ends the subscription.")
        .def_property_readonly("handler", &EventSubscription::handler)
        .def_property_readonly("object", &EventSubscription::object)
        .def_property_readonly("interface",
                               [](const EventSubscription& subscription) {
                                   return std::string(subscription.events().library) + "." +
                                          std::string(subscription.events().name);
                               })
        .def("__enter__", [](py::object self) { return self; })
        .def("__exit__", [](EventSubscription& subscription, py::args) { subscription.close(); });

    // The script has to keep the returned object: once Python drops it on its own thread, the
    // destructor unsubscribes the handler.
    module.def("WithEvents", &withEvents, py::arg("object"), py::arg("handler"),
               "Subscribes handler's On<Event> methods (OnDocumentOpen(doc), OnNewWorkbook(wb)) to the "
               "object's events. Events arrive while this thread waits in a call or in pump().");
    module.def("pump", &pump, py::arg("timeout") = 0.0,
               "Serves what arrives for this thread until an event has reached a handler or `timeout` "
               "seconds have passed; returns the number of events handled.");
}

} // namespace python
