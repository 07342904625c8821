/*
 * Creates COM objects from a class id. CoCreateInstance tries the factories registered in this
 * process, then may hand over to activateLocalServer, which starts the executable, asks it for its
 * class factory over a socket and has that factory make the object. Registration and revocation
 * only edit the in-process table; the timeout is one process-wide value.
 */
#include "platform/com/activation.h"

#include "platform/com/class_objects.h"
#include "platform/com/connection.h"
#include "platform/com/endpoint.h"
#include "platform/com/registry.h"
#include "platform/com/server_process.h"
#include "platform/com/socket.h"

#include <atomic>

namespace com {

namespace {

std::atomic<std::int64_t> timeoutMilliseconds{30000};

HRESULT activateLocalServer(const Guid& clsid, const Guid& iid, void** object) {
    auto executable = localServerOf(clsid);
    if (!executable)
        return REGDB_E_CLASSNOTREG;
    if (HRESULT hr = checkLocalServer(*executable); failed(hr))
        return hr;
    remote::StartedServer started;
    if (HRESULT hr = remote::startServer(*executable, &started); failed(hr))
        return hr;
    remote::makeNonBlocking(started.socket.get());
    remote::Endpoint& endpoint = remote::Endpoint::current();
    auto connection = remote::Connection::open(endpoint, std::move(started.socket), remote::Role::Client);
    connection->setPeerPid(started.pid);

    wire::Message reply;
    HRESULT hr;
    {
        // The deadline bounds only this first exchange. The timeout is read once here, so a later
        // setActivationTimeout does not affect an activation already waiting.
        remote::Timer deadline(activationTimeout());
        hr = connection->call(wire::Bootstrap{clsid}, wire::Kind::ObjectReply, reply,
                              [&] { return deadline.expired(); });
    }
    // A server that is merely slow would go on running with no client, so it is killed.
    if (hr == RPC_E_TIMEOUT) {
        remote::killServer(started.pid);
        return RPC_E_TIMEOUT;
    }
    if (failed(hr)) {
        // It ended (or closed its socket) before it answered.
        connection->close(RPC_E_DISCONNECTED);
        remote::reapServer(started.pid);
        return CO_E_SERVER_EXEC_FAILURE;
    }

    auto& answer = std::get<wire::ObjectReply>(reply);
    ComPtr<IClassFactory> factory;
    if (succeeded(answer.status) && answer.object.unknown())
        answer.status = answer.object.unknown()->QueryInterface(IClassFactory::iid, factory.putVoid());
    // Drops the reply's own reference, so that factory is the only one kept here and the failure
    // path below holds nothing.
    answer.object.clear();
    if (failed(answer.status) || !factory) {
        // Nothing of the server is held: let it know its client is gone.
        connection->close(RPC_E_DISCONNECTED);
        return failed(answer.status) ? answer.status : CLASS_E_CLASSNOTAVAILABLE;
    }
    return factory->CreateInstance(nullptr, iid, object);
}

} // namespace

HRESULT CoCreateInstance(const Guid& clsid, IUnknown* outer, std::uint32_t context, const Guid& iid,
                         void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // This lookup ignores context: a registered factory is used even when only a local server was
    // asked for. It is also the only path that can take an outer object.
    if (auto factory = remote::findClassObject(clsid))
        return factory->CreateInstance(outer, iid, object);
    if (!(context & CLSCTX_LOCAL_SERVER))
        return REGDB_E_CLASSNOTREG;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    return activateLocalServer(clsid, iid, object);
}

HRESULT CoRegisterClassObject(const Guid& clsid, IUnknown* factory, std::uint32_t* cookie) {
    if (!factory || !cookie)
        return E_POINTER;
    // The caller's pointer is asked for IClassFactory instead of being cast, so an object of
    // another kind is refused before it enters the table.
    ComPtr<IClassFactory> classFactory = ComPtr<IUnknown>(factory).query<IClassFactory>();
    if (!classFactory)
        return E_NOINTERFACE;
    *cookie = remote::addClassObject(clsid, std::move(classFactory));
    return S_OK;
}

HRESULT CoRevokeClassObject(std::uint32_t cookie) {
    return remote::removeClassObject(cookie) ? S_OK : E_INVALIDARG;
}

void setActivationTimeout(std::chrono::milliseconds timeout) {
    timeoutMilliseconds = timeout.count();
}

std::chrono::milliseconds activationTimeout() {
    return std::chrono::milliseconds(timeoutMilliseconds.load());
}

} // namespace com
