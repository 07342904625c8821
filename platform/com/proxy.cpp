/*
 * Gives a client the interfaces of an object that lives at the other end of a Connection. A
 * ProxyManager is that object's identity and holds the one reference count; its facets, one for an
 * interface id, pass IUnknown on to it and turn their own methods into wire messages. Where a
 * reply is awaited, two statuses count: the transport's first, then the one inside the reply.
 * QueryInterface looks among the facets already made, then in a short table of standard
 * interfaces, and asks the owner only about other ids. The manager owns the facets, so pointers to
 * them hold until its count reaches zero.
 */
#include "platform/com/proxy.h"

#include "platform/com/activation.h"
#include "platform/com/class_factory.h"
#include "platform/com/connection.h"
#include "platform/com/connection_point.h"
#include "platform/com/endpoint.h"

namespace com::remote {

namespace {

using wire::Shape;

// An Interface and a Facet in one object, at different addresses within it. pointer() therefore
// casts to Interface before the address becomes a void*, since callers cast that void* straight
// back to the interface.
template <class Interface> class FacetOf : public Interface, public Facet {
public:
    FacetOf(ProxyManager& manager, const Guid& iid) : Facet(manager, iid) {}
    void* pointer() override { return static_cast<Interface*>(this); }

    // Asking the manager keeps COM's identity rule: IUnknown reached through any facet is the same
    // pointer.
    HRESULT QueryInterface(const Guid& iid, void** object) override {
        return manager_.QueryInterface(iid, object);
    }
    std::uint32_t AddRef() override { return manager_.AddRef(); }
    // The last Release deletes the manager and, with it, this facet, so nothing of the facet may
    // be touched afterwards.
    std::uint32_t Release() override { return manager_.Release(); }

protected:
    Connection& connection() { return manager_.connection(); }
    Stopwatch stopwatch() { return Stopwatch(connection().observed()); }
    // What every observed call made through this interface tells.
    ObservedCall observedCall(const Guid& iid, HRESULT status, const Stopwatch& stopwatch) {
        return {Side::Client, manager_.id(), iid, status, stopwatch.microseconds()};
    }
};

// Serves IDispatch and any other id that the owner answered with Shape::Dispatch. iid_ tells which
// one it is and travels in the requests.
class DispatchFacet final : public FacetOf<IDispatch> {
public:
    using FacetOf::FacetOf;

    HRESULT GetIDsOfNames(const Guid&, std::span<const std::u16string> names, Lcid lcid,
                          std::span<DispId> ids) override {
        // Refused before anything is sent: the loops below write one id for each name without
        // looking at the size of ids again.
        if (names.empty() || ids.size() < names.size())
            return E_INVALIDARG;
        Stopwatch watch = stopwatch();
        wire::Lookup request{manager_.id(), iid_, lcid,
                             std::vector<std::u16string>(names.begin(), names.end())};
        wire::Message reply;
        HRESULT hr = connection().call(std::move(request), wire::Kind::LookupReply, reply);
        if (succeeded(hr)) {
            auto& answer = std::get<wire::LookupReply>(reply);
            hr = answer.status;
            // An answer may be shorter than the question: for three names and two ids, the third
            // id becomes DISPID_UNKNOWN. Surplus ids are ignored.
            for (std::size_t i = 0; i < names.size(); ++i)
                ids[i] = i < answer.ids.size() ? answer.ids[i] : DISPID_UNKNOWN;
        } else {
            for (std::size_t i = 0; i < names.size(); ++i)
                ids[i] = DISPID_UNKNOWN;
        }
        // The caller's span may be longer than the names, so the observer is shown just the part
        // written here.
        connection().observeLookup({observedCall(iid_, hr, watch), names, ids.first(names.size())});
        return hr;
    }

    HRESULT Invoke(DispId member, const Guid&, Lcid lcid, std::uint16_t flags, const DispParams& params,
                   Variant* result, ExcepInfo* excepInfo, std::uint32_t* argumentError) override {
        // The named arguments are counted among args, so there can't be more names than arguments.
        if (params.namedIds.size() > params.args.size())
            return E_INVALIDARG;
        Stopwatch watch = stopwatch();
        wire::Invoke request;
        request.object = manager_.id();
        request.iid = iid_;
        request.member = member;
        request.lcid = lcid;
        request.flags = flags;
        // Tells the owner which of the optional outputs the caller gave a pointer for; takeReply
        // fills those same ones.
        request.options = static_cast<std::uint8_t>((result ? wire::WANTS_RESULT : 0) |
                                                    (excepInfo ? wire::WANTS_EXCEPTION : 0) |
                                                    (argumentError ? wire::WANTS_ARGUMENT_ERROR : 0));
        request.args.reserve(params.args.size());
        for (const auto& arg : params.args) {
            // More arguments than travel make a frame that is refused.
            if (request.args.size() < request.byRef.size())
                request.byRef[request.args.size()] = arg.isByRef();
            // A by-reference argument travels as the present value of its variable, or as a
            // default Variant if it refers to none. The new value comes back in the reply's
            // changed list.
            request.args.push_back(arg.isByRef() ? (arg.reference() ? *arg.reference() : Variant()) : arg);
        }
        request.namedIds = params.namedIds;

        HRESULT hr;
        // An event is posted without waiting for a reply, so result, excepInfo and argumentError
        // are not written. S_OK means only that the connection was still open after posting, not
        // that the sink has handled the event.
        if (manager_.isEventSink()) {
            request.options |= wire::ONE_WAY;
            connection().post(request);
            hr = connection().isOpen() ? S_OK : connection().lostStatus();
        } else {
            wire::Message reply;
            hr = connection().call(std::move(request), wire::Kind::InvokeReply, reply);
            // Without a reply there is no error info from the owner, so the old one is cleared;
            // otherwise the caller could take an earlier call's error for this one's.
            if (succeeded(hr))
                hr = takeReply(std::get<wire::InvokeReply>(reply), params, result, excepInfo, argumentError);
            else
                SetErrorInfo(std::nullopt);
        }
        // Comes after takeReply, so by-reference arguments show the observer their changed values.
        connection().observeInvoke({observedCall(iid_, hr, watch), member, flags, &params});
        return hr;
    }

private:
    // Hands the parts of a reply to the caller's outputs and returns the status the member itself
    // gave. It moves out of the answer, which can't be read again afterwards.
    HRESULT takeReply(wire::InvokeReply& answer, const DispParams& params, Variant* result,
                      ExcepInfo* excepInfo, std::uint32_t* argumentError) {
        if (result)
            *result = std::move(answer.result);
        // The index comes from the peer and is checked before use: with two arguments, index 2 is
        // passed over, as is an argument that refers to no variable.
        for (auto& changed : answer.changed) {
            if (changed.index < params.args.size() && params.args[changed.index].reference())
                *params.args[changed.index].reference() = std::move(changed.value);
        }
        // Cleared when the reply has no exception, so that nothing from an earlier call stays in
        // the caller's structure.
        if (excepInfo) {
            if (answer.exception)
                *excepInfo = std::move(*answer.exception);
            else
                excepInfo->clear();
        }
        if (argumentError)
            *argumentError = answer.argumentError;
        SetErrorInfo(std::move(answer.errorInfo));
        return answer.status;
    }
};

// Turns an ObjectReply into the interface asked for.
HRESULT takeObject(wire::ObjectReply& answer, const Guid& iid, void** object) {
    if (failed(answer.status))
        return answer.status;
    IUnknown* unknown = answer.object.unknown();
    if (!unknown)
        return E_NOINTERFACE;
    // For a proxy, the shape that came with the object lets the facet be made at once, without
    // another query to the owner.
    if (ProxyManager* proxy = proxyOf(unknown)) {
        void* pointer = proxy->facet(iid, answer.shape);
        if (!pointer)
            return E_NOINTERFACE;
        // facet() counts nothing, so the caller's reference is taken here.
        proxy->AddRef();
        *object = pointer;
        return S_OK;
    }
    // An object that is no proxy is asked directly, and its own QueryInterface counts the
    // reference.
    return unknown->QueryInterface(iid, object);
}

class ClassFactoryFacet final : public FacetOf<IClassFactory> {
public:
    using FacetOf::FacetOf;

    HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // Aggregation is turned down here, without a message to the owner.
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // Creating an object is part of activation and has its bound: it is
        // not the message pump's to end.
        wire::Message reply;
        HRESULT hr;
        {
            // The test passed to the call refers to this timer, which therefore has to outlive the
            // call.
            Timer deadline(activationTimeout());
            hr = connection().call(wire::CreateInstance{manager_.id(), iid}, wire::Kind::ObjectReply, reply,
                                   [&] { return deadline.expired(); });
        }
        if (failed(hr))
            return hr;
        return takeObject(std::get<wire::ObjectReply>(reply), iid, object);
    }

    HRESULT LockServer(bool lock) override {
        wire::Message reply;
        HRESULT hr = connection().call(wire::LockServer{manager_.id(), lock}, wire::Kind::StatusReply, reply);
        // The reply is read only after a successful call: std::get throws if the message holds
        // another kind.
        return failed(hr) ? hr : std::get<wire::StatusReply>(reply).status;
    }
};

class ConnectionPointContainerFacet final : public FacetOf<IConnectionPointContainer> {
public:
    using FacetOf::FacetOf;

    HRESULT FindConnectionPoint(const Guid& iid, IConnectionPoint** point) override {
        if (!point)
            return E_POINTER;
        *point = nullptr;
        wire::Message reply;
        HRESULT hr =
            connection().call(wire::FindConnectionPoint{manager_.id(), iid}, wire::Kind::ObjectReply, reply);
        if (failed(hr))
            return hr;
        void* found = nullptr;
        // The object sought is a connection point, so it is taken as IConnectionPoint; iid names
        // the events it sends and went out in the request.
        hr = takeObject(std::get<wire::ObjectReply>(reply), IConnectionPoint::iid, &found);
        if (failed(hr))
            return hr;
        *point = static_cast<IConnectionPoint*>(found);
        // Remembering the event interface spares GetConnectionInterface a round trip and lets
        // subscriptions be observed under it. A point that is no proxy has no place to keep it.
        if (ProxyManager* proxy = proxyOf(*point))
            proxy->setConnectionInterface(iid);
        return S_OK;
    }
};

class ConnectionPointFacet final : public FacetOf<IConnectionPoint> {
public:
    using FacetOf::FacetOf;

    HRESULT GetConnectionInterface(Guid* iid) override {
        if (!iid)
            return E_POINTER;
        // A null id means not yet known; a known one is answered without a message.
        if (!manager_.connectionInterface().isNull()) {
            *iid = manager_.connectionInterface();
            return S_OK;
        }
        wire::Message reply;
        HRESULT hr =
            connection().call(wire::GetConnectionInterface{manager_.id()}, wire::Kind::GuidReply, reply);
        if (failed(hr))
            return hr;
        auto& answer = std::get<wire::GuidReply>(reply);
        // Only a success is remembered, so after a failure the next call asks the owner again.
        if (succeeded(answer.status)) {
            *iid = answer.iid;
            manager_.setConnectionInterface(answer.iid);
        }
        return answer.status;
    }

    HRESULT Advise(IUnknown* sink, std::uint32_t* cookie) override {
        if (!sink || !cookie)
            return E_POINTER;
        Stopwatch watch = stopwatch();
        wire::Message reply;
        HRESULT hr =
            connection().call(wire::Advise{manager_.id(), Variant::fromUnknown(ComPtr<IUnknown>(sink))},
                              wire::Kind::AdviseReply, reply);
        // The cookie is written whenever a reply arrives, even one with a failed status; if the
        // call itself fails, it is left as it was.
        if (succeeded(hr)) {
            auto& answer = std::get<wire::AdviseReply>(reply);
            hr = answer.status;
            *cookie = answer.cookie;
        }
        connection().observeAdvise(observedCall(eventInterface(), hr, watch));
        return hr;
    }

    // A peer that is gone fails at once: ending a subscription never waits on it.
    HRESULT Unadvise(std::uint32_t cookie) override {
        Stopwatch watch = stopwatch();
        // Stands as the result when the connection is closed; otherwise the call below replaces
        // it.
        HRESULT hr = connection().lostStatus();
        if (connection().isOpen()) {
            wire::Message reply;
            hr = connection().call(wire::Unadvise{manager_.id(), cookie}, wire::Kind::StatusReply, reply);
            if (succeeded(hr))
                hr = std::get<wire::StatusReply>(reply).status;
        }
        connection().observeUnadvise(observedCall(eventInterface(), hr, watch));
        return hr;
    }

private:
    // Subscriptions are told under the event interface, once it is known.
    const Guid& eventInterface() const {
        return manager_.connectionInterface().isNull() ? IConnectionPoint::iid
                                                       : manager_.connectionInterface();
    }
};

// Tells whether the id can be settled without asking the owner, which is so for the four standard
// ones. True may come with Shape::None: IClassFactory on a proxy whose shapes hold only the
// Dispatch bit is known to be unanswered, and QueryInterface then returns E_NOINTERFACE with no
// message sent.
bool knownLocally(const Guid& iid, std::uint8_t shapes, Shape& shape) {
    const std::pair<Guid, Shape> standard[] = {
        {IDispatch::iid, Shape::Dispatch},
        {IClassFactory::iid, Shape::ClassFactory},
        {IConnectionPointContainer::iid, Shape::ConnectionPointContainer},
        {IConnectionPoint::iid, Shape::ConnectionPoint},
    };
    for (const auto& [known, knownShape] : standard) {
        if (known == iid) {
            shape = (shapes & wire::shapeBit(knownShape)) ? knownShape : Shape::None;
            return true;
        }
    }
    return false;
}

} // namespace

// The count starts at zero, so whoever makes a proxy must AddRef it before anything releases it; a
// Release at zero would wrap the unsigned count.
ProxyManager::ProxyManager(std::shared_ptr<Connection> connection, wire::ObjectId id, std::uint8_t shapes)
    : connection_(std::move(connection)), id_(id), shapes_(shapes) {}

ProxyManager::~ProxyManager() = default;

std::uint32_t ProxyManager::AddRef() {
    return references_.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::uint32_t ProxyManager::Release() {
    // Release ordering here and acquire on the last decrement make what other threads did with the
    // proxy visible before it is deleted. Counting up needs no such order.
    std::uint32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) {
        // Must come before the delete, as it reads members. remoteReferences_ starts at 1, so
        // after two calls of addRemoteReference this gives back 3 at once.
        connection_->proxyReleased(id_, remoteReferences_);
        delete this;
    }
    return left;
}

HRESULT ProxyManager::QueryInterface(const Guid& iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // Both ids give the same pointer, which is the proxy's identity, and neither is sent to the
    // owner.
    if (iid == IUnknown::iid || iid == IRemoteObject::iid) {
        *object = static_cast<IRemoteObject*>(this);
        AddRef();
        return S_OK;
    }
    if (Facet* facet = facetFor(iid)) {
        *object = facet->pointer();
        AddRef();
        return S_OK;
    }
    Shape shape = Shape::None;
    HRESULT hr = S_OK;
    if (!knownLocally(iid, shapes_, shape)) {
        Stopwatch stopwatch(connection_->observed());
        wire::Message reply;
        hr = connection_->call(wire::Query{id_, iid}, wire::Kind::QueryReply, reply);
        if (succeeded(hr)) {
            auto& answer = std::get<wire::QueryReply>(reply);
            hr = answer.status;
            shape = answer.shape;
        }
        connection_->observeQuery({Side::Client, id_, iid, hr, stopwatch.microseconds()});
        if (failed(hr))
            return hr;
    }
    // Yields null for Shape::None, so even a successful answer with that shape ends in
    // E_NOINTERFACE.
    void* pointer = facet(iid, shape);
    if (!pointer)
        return E_NOINTERFACE;
    *object = pointer;
    AddRef();
    return S_OK;
}

// Finds or makes the facet for iid and returns it uncounted; callers that hand it out must AddRef.
// An existing facet is returned whatever shape is passed, so an id keeps one pointer for the
// proxy's life.
void* ProxyManager::facet(const Guid& iid, Shape shape) {
    if (iid == IUnknown::iid)
        return static_cast<IRemoteObject*>(this);
    if (Facet* existing = facetFor(iid))
        return existing->pointer();
    std::unique_ptr<Facet> made;
    switch (shape) {
    case Shape::Dispatch:
        made = std::make_unique<DispatchFacet>(*this, iid);
        break;
    case Shape::ClassFactory:
        made = std::make_unique<ClassFactoryFacet>(*this, iid);
        break;
    case Shape::ConnectionPointContainer:
        made = std::make_unique<ConnectionPointContainerFacet>(*this, iid);
        break;
    case Shape::ConnectionPoint:
        made = std::make_unique<ConnectionPointFacet>(*this, iid);
        break;
    // The identity pointer stands in for such an interface. No facet is recorded, so a later query
    // for an id outside the standard four goes to the owner again.
    case Shape::Unknown:
        return static_cast<IRemoteObject*>(this);
    case Shape::None:
        return nullptr;
    }
    // Still empty if shape held a value outside the cases above.
    if (!made)
        return nullptr;
    void* pointer = made->pointer();
    // The new facet must take over the old list before it becomes the head; assigning facets_
    // first would destroy the facets already handed out.
    made->setNext(std::move(facets_));
    facets_ = std::move(made);
    return pointer;
}

Facet* ProxyManager::facetFor(const Guid& iid) const {
    for (Facet* facet = facets_.get(); facet; facet = facet->next())
        if (facet->iid() == iid)
            return facet;
    return nullptr;
}

// Works from any interface of a proxy, since facets pass the query to their manager. The object
// must already be counted: on a proxy whose count is zero, the Release below would delete it.
ProxyManager* proxyOf(IUnknown* object) {
    if (!object)
        return nullptr;
    void* found = nullptr;
    if (failed(object->QueryInterface(IRemoteObject::iid, &found)) || !found)
        return nullptr;
    auto* remote = static_cast<IRemoteObject*>(found);
    ProxyManager* manager = remote->manager();
    // The pointer returned carries no reference and is good only while the caller holds the
    // object.
    remote->Release();
    return manager;
}

} // namespace com::remote
