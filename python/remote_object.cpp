/*
 * Takes in an object reference, asks it for its automation interface, and puts an observer in
 * front of that interface where there is one. The constructing thread becomes the owner:
 * checkThread compares against it, and destruction elsewhere queues the references for it.
 */
#include "python/remote_object.h"

#include "python/automation_error.h"
#include "python/deferred_release.h"

namespace python {

std::shared_ptr<RemoteObject> RemoteObject::wrap(const com::Variant& object, bool cacheIds) {
    return std::shared_ptr<RemoteObject>(new RemoteObject(object, cacheIds));
}

RemoteObject::RemoteObject(const com::Variant& object, bool cacheIds)
    : owner_(std::this_thread::get_id()), value_(object.dereferenced()), cacheIds_(cacheIds) {
    com::IUnknown* unknown = value_.unknown();
    com::ComPtr<com::IDispatch> dispatch;
    if (value_.type() == com::VarType::Dispatch && value_.dispatch())
        dispatch = com::ComPtr<com::IDispatch>(value_.dispatch());
    else if (unknown)
        dispatch = com::ComPtr<com::IUnknown>(unknown).query<com::IDispatch>();
    // COM promises the same pointer for an object only when IUnknown itself is queried, so the
    // pointer as given would not do for comparisons.
    if (unknown)
        identity_ = com::ComPtr<com::IUnknown>(unknown).query<com::IUnknown>();
    if (dispatch) {
        observer_ = com::makeObject<CallObserver>(dispatch, cacheIds);
        callTarget_ = com::Variant(com::ComPtr<com::IDispatch>(observer_.get()));
    } else {
        callTarget_ = value_;
    }
}

RemoteObject::~RemoteObject() {
    if (std::this_thread::get_id() == owner_)
        return;
    // Released by the owning thread: each of these may be a proxy.
    releaseOnThread(owner_, std::move(callTarget_));
    releaseOnThread(owner_, std::move(value_));
    // The reference moves from detach to adopt with its count unchanged, so this thread never
    // releases it.
    if (observer_)
        releaseOnThread(owner_, com::Variant(com::ComPtr<com::IDispatch>::adopt(
                                    static_cast<com::IDispatch*>(observer_.detach()))));
    if (identity_)
        releaseOnThread(owner_, com::Variant::fromUnknown(std::move(identity_)));
}

// The thread is compared first, so the deferred releases run on the owner.
void RemoteObject::checkThread() const {
    if (std::this_thread::get_id() != owner_)
        raise(failureOf(com::RPC_E_WRONG_THREAD));
    releaseDeferred();
}

} // namespace python
