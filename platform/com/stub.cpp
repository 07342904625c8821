/*
 * Turns one decoded request from a peer into a call on a local object and sends the outcome back.
 * serveRequest picks the handler by message type; most handlers find the export entry by its id,
 * ask the object for the interface they need, call it and reply. A disconnected object or a
 * missing interface becomes a status in the reply, while a request that breaks the protocol throws
 * wire::FrameError and gets no reply. Handlers that report to the connection's observer do so
 * before replying, because the reply moves the answer away.
 */
#include "platform/com/stub.h"

#include "platform/com/class_factory.h"
#include "platform/com/connection.h"
#include "platform/com/connection_point.h"
#include "platform/com/proxy.h"

#include <exception>

namespace com::remote {

namespace {

using wire::Shape;

// Finds the export a request names. An unknown id is the peer's error and not the object's, so it
// leaves serveRequest as an exception instead of becoming a status. The reference returned belongs
// to the connection's export table.
ExportEntry& entryFor(Connection& connection, wire::ObjectId id) {
    ExportEntry* entry = connection.exports().find(id);
    if (!entry)
        throw wire::FrameError("a request for object " + std::to_string(id) +
                               ", which the peer does not hold");
    return *entry;
}

// Null has two causes: the entry holds no object, or the object does not answer the interface.
// Callers ask entry.disconnected() to choose between RPC_E_DISCONNECTED and E_NOINTERFACE.
template <class Interface> ComPtr<Interface> interfaceOf(ExportEntry& entry) {
    return entry.identity ? ComPtr<IUnknown>(entry.identity).query<Interface>() : nullptr;
}

// An event subscription made or ended, told under the event interface.
void observeSubscription(Connection& connection, bool advise, wire::ObjectId object, IConnectionPoint* point,
                         HRESULT status, const Stopwatch& stopwatch) {
    if (!connection.observed())
        return;
    // IConnectionPoint stands in as the interface when there is no point to ask; otherwise the
    // point overwrites it with its event interface.
    ObservedCall call{Side::Server, object, IConnectionPoint::iid, status, stopwatch.microseconds()};
    if (point)
        point->GetConnectionInterface(&call.interfaceId);
    if (advise)
        connection.observeAdvise(call);
    else
        connection.observeUnadvise(call);
}

void reply(Connection& connection, std::uint32_t callId, wire::Message message) {
    if (failed(connection.send(message, callId))) {
        // A reply that cannot travel (a result of a kind that has no wire
        // form) fails the call instead.
        if (std::holds_alternative<wire::InvokeReply>(message)) {
            // A fresh reply, not the old one with another status: the value that could not be
            // encoded may sit in the result or in a changed argument, and neither is carried over.
            wire::InvokeReply failure;
            failure.status = DISP_E_BADVARTYPE;
            connection.send(failure, callId);
        }
    }
}

// Builds the answer for requests that hand out an object. Success without an object is turned into
// E_NOINTERFACE, so a peer that sees success also gets a reference; a failed status travels alone,
// even if an object was passed in.
wire::ObjectReply objectReply(HRESULT status, ComPtr<IUnknown> object, const Guid& iid) {
    wire::ObjectReply answer;
    answer.status = status;
    if (succeeded(status) && object) {
        HRESULT shapeStatus = S_OK;
        // The shape is asked for before the next line moves the object into the answer and leaves
        // `object` empty.
        answer.shape = shapeOf(object.get(), iid, shapeStatus);
        answer.object = Variant::fromUnknown(std::move(object));
    } else if (succeeded(status)) {
        answer.status = E_NOINTERFACE;
    }
    return answer;
}

void serveLookup(Connection& connection, std::uint32_t callId, wire::Lookup& request) {
    Stopwatch stopwatch(connection.observed());
    ExportEntry& entry = entryFor(connection, request.object);
    wire::LookupReply answer;
    // Filled beforehand so that the peer gets one id per name on every path: three names sent to a
    // disconnected object come back as three DISPID_UNKNOWN.
    answer.ids.assign(request.names.size(), DISPID_UNKNOWN);
    if (entry.disconnected()) {
        answer.status = RPC_E_DISCONNECTED;
    } else if (ComPtr<IDispatch> dispatch = entry.dispatchInterface()) {
        try {
            answer.status = dispatch->GetIDsOfNames(IID_NULL, request.names, request.lcid, answer.ids);
        } catch (const std::exception&) {
            // An exception of the object's code ends here as a status; let through, it would
            // unwind into the code that serves the connection.
            answer.status = RPC_E_SERVERFAULT;
        }
    } else {
        answer.status = E_NOINTERFACE;
    }
    connection.observeLookup(
        {{Side::Server, request.object, request.iid, answer.status, stopwatch.microseconds()},
         request.names,
         answer.ids});
    reply(connection, callId, std::move(answer));
}

// The arguments as the server sees them, in the request's own storage.
// The values of by-reference ones move to `changed`, which goes back once
// the call is done, and the arguments point at them there.
DispParams servedArguments(wire::Invoke& request, std::vector<wire::ChangedArgument>& changed) {
    // With arguments {A, B, C} of which the second is by reference, `changed` becomes {{1, B}} and
    // params.args[1] points at changed[0].value. The index kept beside the value tells the peer
    // which of its arguments to update.
    DispParams params;
    params.args = std::move(request.args);
    // Room for all of them first: the arguments point into it.
    std::size_t byReference = 0;
    for (std::size_t i = 0; i < params.args.size(); ++i)
        byReference += request.byRef[i] ? 1 : 0;
    // Growing the vector later would move its elements and leave the arguments already set
    // pointing at freed memory.
    changed.reserve(byReference);
    for (std::size_t i = 0; i < params.args.size(); ++i) {
        if (request.byRef[i]) {
            changed.push_back({static_cast<std::uint32_t>(i), std::move(params.args[i])});
            params.args[i] = Variant::byRef(&changed.back().value);
        }
    }
    params.namedIds = std::move(request.namedIds);
    return params;
}

void serveInvoke(Connection& connection, std::uint32_t callId, wire::Invoke& request) {
    Stopwatch stopwatch(connection.observed());
    ExportEntry& entry = entryFor(connection, request.object);
    wire::InvokeReply answer;
    // The by-reference arguments now point into answer.changed, so the answer must stay where it
    // is until params is emptied below.
    DispParams params = servedArguments(request, answer.changed);
    ComPtr<IDispatch> dispatch = entry.dispatchInterface();
    // Settled before the call: an object that gets disconnected while its method runs has still
    // been served, and its changed arguments go back.
    const bool served = !entry.disconnected() && dispatch;
    if (entry.disconnected()) {
        answer.status = RPC_E_DISCONNECTED;
    } else if (!dispatch) {
        answer.status = E_NOINTERFACE;
    } else {
        ExcepInfo exception;
        std::uint32_t argumentError = 0;
        // Clears what an earlier call may have left, so that the error info read after Invoke can
        // come from this call alone.
        SetErrorInfo(std::nullopt);
        try {
            // An output the client did not ask for is passed as null, so the object sees the same
            // choice the client made.
            answer.status =
                dispatch->Invoke(request.member, IID_NULL, request.lcid, request.flags, params,
                                 (request.options & wire::WANTS_RESULT) ? &answer.result : nullptr,
                                 (request.options & wire::WANTS_EXCEPTION) ? &exception : nullptr,
                                 (request.options & wire::WANTS_ARGUMENT_ERROR) ? &argumentError : nullptr);
        } catch (const std::exception&) {
            answer.status = RPC_E_SERVERFAULT;
            // The object may have written part of a result before it threw; a failed call must not
            // send it.
            answer.result.clear();
        }
        answer.errorInfo = GetErrorInfo();
        // The exception details travel when the client wanted them and the status says they were
        // filled in; with another status they are dropped.
        if ((request.options & wire::WANTS_EXCEPTION) && answer.status == DISP_E_EXCEPTION)
            answer.exception = std::move(exception);
        answer.argumentError = argumentError;
    }
    // Observed while params still holds the arguments. By-reference ones are seen with the values
    // the call left in them.
    connection.observeInvoke(
        {{Side::Server, request.object, request.iid, answer.status, stopwatch.microseconds()},
         request.member,
         request.flags,
         &params,
         dispatch.get()});
    // Its by-reference arguments point into the answer, which goes now.
    params = DispParams();
    // A call that reached no object changed nothing.
    if (!served)
        answer.changed.clear();
    // A one-way call gets no reply even when it failed; the observer above is then the one place
    // here that learns its status.
    if (!(request.options & wire::ONE_WAY))
        reply(connection, callId, std::move(answer));
}

void serveQuery(Connection& connection, std::uint32_t callId, const wire::Query& request) {
    Stopwatch stopwatch(connection.observed());
    ExportEntry& entry = entryFor(connection, request.object);
    wire::QueryReply answer;
    if (entry.disconnected())
        answer.status = RPC_E_DISCONNECTED;
    else
        answer.shape = shapeOf(entry.identity.get(), request.iid, answer.status);
    // shapeOf has set the status along with the shape, so a refused interface is observed as a
    // failed query.
    connection.observeQuery(
        {Side::Server, request.object, request.iid, answer.status, stopwatch.microseconds()});
    reply(connection, callId, std::move(answer));
}

// Takes back a number of references in one message and sends no reply. Giving back more than the
// peer holds means that the two sides disagree on the count, which is treated as a broken
// protocol.
void serveRelease(Connection& connection, const wire::Release& request) {
    Stopwatch stopwatch(connection.observed());
    // Holds whatever object the export table lets go of, so that its destructor cannot run inside
    // the table's own release. It is dropped after the release was observed and before the
    // connection is told, so exportReleased finds the object's reference already gone.
    ComPtr<IUnknown> released;
    if (!connection.exports().release(request.object, request.count, released))
        throw wire::FrameError("a release of more references than the peer holds");
    connection.observeRelease({Side::Server, request.object, IUnknown::iid, S_OK, stopwatch.microseconds()});
    released = nullptr;
    connection.exportReleased();
}

// The one request that names a class and not an exported object, so a peer can send it while it
// holds no reference. A connection without a handler answers CO_E_SERVER_STOPPING.
void serveBootstrap(Connection& connection, std::uint32_t callId, const wire::Bootstrap& request,
                    const BootstrapHandler& bootstrap) {
    ComPtr<IUnknown> root;
    HRESULT status = bootstrap ? bootstrap(request.clsid, root) : CO_E_SERVER_STOPPING;
    reply(connection, callId, objectReply(status, std::move(root), IUnknown::iid));
}

void serveCreateInstance(Connection& connection, std::uint32_t callId, const wire::CreateInstance& request) {
    ExportEntry& entry = entryFor(connection, request.object);
    ComPtr<IUnknown> made;
    // This status stands when neither branch below applies, which is when there is no factory and
    // the entry is disconnected.
    HRESULT status = RPC_E_DISCONNECTED;
    if (auto factory = interfaceOf<IClassFactory>(entry)) {
        try {
            // The factory is asked for IUnknown whatever the client wants; the wanted interface is
            // checked afterwards through shapeOf, which also decides whether it has a wire form.
            status = factory->CreateInstance(nullptr, IUnknown::iid, made.putVoid());
        } catch (const std::exception&) {
            status = RPC_E_SERVERFAULT;
        }
    } else if (!entry.disconnected()) {
        status = E_NOINTERFACE;
    }
    if (succeeded(status) && made) {
        // The object must answer the interface the client asked for.
        HRESULT answers = S_OK;
        // An object that refuses request.iid turns the status into a failure, so objectReply sends
        // no reference and `made` is released here. If QueryInterface succeeded but gave a null
        // pointer, `answers` is no failure and E_NOINTERFACE is used.
        if (shapeOf(made.get(), request.iid, answers) == Shape::None)
            status = failed(answers) ? answers : E_NOINTERFACE;
    }
    reply(connection, callId, objectReply(status, std::move(made), request.iid));
}

void serveFindConnectionPoint(Connection& connection, std::uint32_t callId,
                              const wire::FindConnectionPoint& request) {
    ExportEntry& entry = entryFor(connection, request.object);
    ComPtr<IConnectionPoint> point;
    // As in serveCreateInstance, this is the status left for a disconnected entry.
    HRESULT status = RPC_E_DISCONNECTED;
    if (auto container = interfaceOf<IConnectionPointContainer>(entry))
        status = container->FindConnectionPoint(request.iid, point.put());
    else if (!entry.disconnected())
        status = E_NOINTERFACE;
    reply(connection, callId, objectReply(status, ComPtr<IUnknown>(point), IConnectionPoint::iid));
}

void serveAdvise(Connection& connection, std::uint32_t callId, const wire::Advise& request) {
    Stopwatch stopwatch(connection.observed());
    ExportEntry& entry = entryFor(connection, request.object);
    wire::AdviseReply answer;
    auto point = interfaceOf<IConnectionPoint>(entry);
    IUnknown* sink = request.sink.unknown();
    // A sink that lives in the peer arrives as a proxy. It is marked before Advise, because a
    // connection point may already call the sink from within Advise.
    if (ProxyManager* proxy = proxyOf(sink))
        proxy->markEventSink();
    // A missing point is reported ahead of a missing sink, so a disconnected object gives
    // RPC_E_DISCONNECTED even when the request carries no sink.
    if (!point)
        answer.status = entry.disconnected() ? RPC_E_DISCONNECTED : E_NOINTERFACE;
    else if (!sink)
        answer.status = E_POINTER;
    else
        answer.status = point->Advise(sink, &answer.cookie);
    observeSubscription(connection, true, request.object, point.get(), answer.status, stopwatch);
    reply(connection, callId, std::move(answer));
}

void serveUnadvise(Connection& connection, std::uint32_t callId, const wire::Unadvise& request) {
    Stopwatch stopwatch(connection.observed());
    ExportEntry& entry = entryFor(connection, request.object);
    wire::StatusReply answer;
    auto point = interfaceOf<IConnectionPoint>(entry);
    if (!point)
        answer.status = entry.disconnected() ? RPC_E_DISCONNECTED : E_NOINTERFACE;
    else
        answer.status = point->Unadvise(request.cookie);
    // With no point the observer is still told, under IConnectionPoint, so failed attempts show as
    // well.
    observeSubscription(connection, false, request.object, point.get(), answer.status, stopwatch);
    reply(connection, callId, std::move(answer));
}

void serveGetConnectionInterface(Connection& connection, std::uint32_t callId,
                                 const wire::GetConnectionInterface& request) {
    ExportEntry& entry = entryFor(connection, request.object);
    wire::GuidReply answer;
    if (auto point = interfaceOf<IConnectionPoint>(entry))
        answer.status = point->GetConnectionInterface(&answer.iid);
    else
        answer.status = entry.disconnected() ? RPC_E_DISCONNECTED : E_NOINTERFACE;
    reply(connection, callId, std::move(answer));
}

void serveLockServer(Connection& connection, std::uint32_t callId, const wire::LockServer& request) {
    ExportEntry& entry = entryFor(connection, request.object);
    wire::StatusReply answer;
    if (auto factory = interfaceOf<IClassFactory>(entry))
        answer.status = factory->LockServer(request.lock);
    else
        answer.status = entry.disconnected() ? RPC_E_DISCONNECTED : E_NOINTERFACE;
    reply(connection, callId, std::move(answer));
}

} // namespace

// Collects one bit for each standard interface the object answers. IUnknown is set without asking,
// as a COM object must answer it; an object with IDispatch and connection points in a container
// gets three bits.
std::uint8_t standardShapes(IUnknown* object) {
    std::uint8_t shapes = wire::shapeBit(Shape::Unknown);
    auto answers = [&](const Guid& iid) {
        void* pointer = nullptr;
        if (failed(object->QueryInterface(iid, &pointer)) || !pointer)
            return false;
        // QueryInterface added a reference that is not needed: the question was whether the
        // interface exists.
        static_cast<IUnknown*>(pointer)->Release();
        return true;
    };
    if (answers(IDispatch::iid))
        shapes |= wire::shapeBit(Shape::Dispatch);
    if (answers(IClassFactory::iid))
        shapes |= wire::shapeBit(Shape::ClassFactory);
    if (answers(IConnectionPointContainer::iid))
        shapes |= wire::shapeBit(Shape::ConnectionPointContainer);
    if (answers(IConnectionPoint::iid))
        shapes |= wire::shapeBit(Shape::ConnectionPoint);
    return shapes;
}

// Asks the object for one interface and names the form in which a proxy can stand for it. None can
// come with a success status, when QueryInterface succeeds but gives a null pointer, so callers
// that need an object test the shape and not the status alone.
Shape shapeOf(IUnknown* object, const Guid& iid, HRESULT& status) {
    status = S_OK;
    if (iid == IUnknown::iid)
        return Shape::Unknown;
    void* pointer = nullptr;
    try {
        status = object->QueryInterface(iid, &pointer);
    } catch (const std::exception&) {
        status = RPC_E_SERVERFAULT;
    }
    if (failed(status) || !pointer)
        return Shape::None;
    static_cast<IUnknown*>(pointer)->Release();
    if (iid == IDispatch::iid)
        return Shape::Dispatch;
    if (iid == IClassFactory::iid)
        return Shape::ClassFactory;
    if (iid == IConnectionPointContainer::iid)
        return Shape::ConnectionPointContainer;
    if (iid == IConnectionPoint::iid)
        return Shape::ConnectionPoint;
    // Any other interface travels as a dispatch interface, so its object
    // must answer IDispatch; custom interfaces have no wire form.
    if (standardShapes(object) & wire::shapeBit(Shape::Dispatch))
        return Shape::Dispatch;
    // The object does answer the interface, but cannot be called through IDispatch, so the earlier
    // success is replaced.
    status = E_NOINTERFACE;
    return Shape::None;
}

// The message is visited as an lvalue, which lets serveInvoke move the arguments out of the
// request. The choice is made at compile time for each message type: one without a branch here,
// such as a reply, ends in the throw, so a new request type needs its own branch.
void serveRequest(Connection& connection, std::uint32_t callId, wire::Message&& request) {
    std::visit(
        [&](auto& message) {
            using T = std::decay_t<decltype(message)>;
            if constexpr (std::is_same_v<T, wire::Bootstrap>)
                serveBootstrap(connection, callId, message, connection.bootstrapHandler());
            else if constexpr (std::is_same_v<T, wire::Query>)
                serveQuery(connection, callId, message);
            else if constexpr (std::is_same_v<T, wire::Lookup>)
                serveLookup(connection, callId, message);
            else if constexpr (std::is_same_v<T, wire::Invoke>)
                serveInvoke(connection, callId, message);
            else if constexpr (std::is_same_v<T, wire::Release>)
                serveRelease(connection, message);
            else if constexpr (std::is_same_v<T, wire::CreateInstance>)
                serveCreateInstance(connection, callId, message);
            else if constexpr (std::is_same_v<T, wire::FindConnectionPoint>)
                serveFindConnectionPoint(connection, callId, message);
            else if constexpr (std::is_same_v<T, wire::Advise>)
                serveAdvise(connection, callId, message);
            else if constexpr (std::is_same_v<T, wire::Unadvise>)
                serveUnadvise(connection, callId, message);
            else if constexpr (std::is_same_v<T, wire::GetConnectionInterface>)
                serveGetConnectionInterface(connection, callId, message);
            else if constexpr (std::is_same_v<T, wire::LockServer>)
                serveLockServer(connection, callId, message);
            else
                throw wire::FrameError("a reply that answers no call");
        },
        request);
}

} // namespace com::remote
