#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/variant.h"
#include "python/call_observer.h"
#include "python/interface_identity.h"

#include <memory>
#include <thread>

namespace python {

// One server object as Python holds it (quenlow.AutomationObject): the
// object as it came (what goes to a server when it is an argument), the
// observer that calls go through, and what is known of its interface. It
// belongs to the thread that received it; any other thread's use of it fails
// with the runtime's wrong-thread status.
class RemoteObject {
public:
    // `object` holds an object reference.
    static std::shared_ptr<RemoteObject> wrap(const com::Variant& object, bool cacheIds);
    RemoteObject(const RemoteObject&) = delete;
    RemoteObject& operator=(const RemoteObject&) = delete;
    ~RemoteObject();

    const com::Variant& value() const { return value_; }
    // What calls by name are made on: the observer, or the object itself when
    // it has no automation interface (the convention then fails the call).
    const com::Variant& callTarget() const { return callTarget_; }
    // Null when the object has no automation interface.
    CallObserver* observer() const { return observer_.get(); }
    bool cacheIds() const { return cacheIds_; }
    // Its identity (IUnknown), for comparisons.
    com::IUnknown* identity() const { return identity_.get(); }
    InterfaceIdentity& interfaceIdentity() { return interface_; }

    // Raises AutomationError with RPC_E_WRONG_THREAD on another thread than
    // the object's own; on its own, first lets go of what other threads
    // dropped for it.
    void checkThread() const;

private:
    RemoteObject(const com::Variant& object, bool cacheIds);

    std::thread::id owner_;
    com::Variant value_;
    com::ComPtr<CallObserver> observer_;
    com::Variant callTarget_;
    com::ComPtr<com::IUnknown> identity_;
    bool cacheIds_;
    InterfaceIdentity interface_;
};

} // namespace python
