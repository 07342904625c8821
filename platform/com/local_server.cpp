/*
 * Runs the serving side of a program: reads its command line, takes over the client socket it was
 * started with, and passes the serving on to Endpoint::current(). A started server gets one
 * connection whose root object is the class factory found by serveClassObject, so addClass has to
 * register a class before a client asks for it. LocalServer itself keeps only its cookies and two
 * flags.
 */
#include "platform/com/local_server.h"

#include "platform/com/activation.h"
#include "platform/com/class_objects.h"
#include "platform/com/connection.h"
#include "platform/com/endpoint.h"
#include "platform/com/proxy.h"
#include "platform/com/registry.h"
#include "platform/com/socket.h"
#include "platform/com/text.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace com {

namespace {

// Matches a whole argument, ignoring case, after one '-' or '/' and then one more '-' are taken
// off: -Embedding, /embedding and --EMBEDDING all match "Embedding", while --unregserver does not
// match "regserver".
bool hasArgument(int argc, char** argv, std::string_view wanted) {
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (!argument.empty() && (argument.front() == '-' || argument.front() == '/')) {
            argument.remove_prefix(1);
            if (!argument.empty() && argument.front() == '-')
                argument.remove_prefix(1);
            if (equalsIgnoringCase(utf16(argument), wanted))
                return true;
        }
    }
    return false;
}

std::filesystem::path runningExecutable() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error);
}

HRESULT serveClassObject(const Guid& clsid, ComPtr<IUnknown>& root) {
    ComPtr<IClassFactory> factory = remote::findClassObject(clsid);
    if (!factory)
        return CLASS_E_CLASSNOTAVAILABLE;
    root = ComPtr<IUnknown>(factory);
    return S_OK;
}

} // namespace

bool isEmbeddingStart(int argc, char** argv) {
    return hasArgument(argc, argv, "Embedding");
}

std::optional<int> handleRegistrationArguments(int argc, char** argv, std::span<const ServerClass> classes) {
    bool registering = hasArgument(argc, argv, "regserver");
    bool unregistering = hasArgument(argc, argv, "unregserver");
    if (!registering && !unregistering)
        return std::nullopt;
    std::filesystem::path executable = runningExecutable();
    for (const auto& serverClass : classes) {
        // With both switches given, registering wins. The first failure ends the loop, and the
        // classes handled before it keep their change.
        HRESULT hr = registering ? registerLocalServer(serverClass.progId, serverClass.clsid, executable)
                                 : unregisterClass(serverClass.clsid);
        if (failed(hr)) {
            std::string message(systemMessage(hr));
            std::fprintf(stderr, "%s %s in %s: %s\n", registering ? "Cannot register" : "Cannot unregister",
                         utf8(serverClass.progId).c_str(), registryFolder().c_str(),
                         message.empty() ? "failed" : message.c_str());
            return 1;
        }
    }
    return 0;
}

LocalServer::LocalServer() = default;

LocalServer::LocalServer(int argc, char** argv) {
    if (!isEmbeddingStart(argc, argv))
        return;
    // -Embedding typed by hand may come without a socket; the check keeps the constructor from
    // taking over, and later closing, an unrelated descriptor 3. activated_ then stays false.
    struct stat status {};
    if (::fstat(ACTIVATION_DESCRIPTOR, &status) != 0 || !S_ISSOCK(status.st_mode))
        return;
    UniqueFd socket(ACTIVATION_DESCRIPTOR);
    ::fcntl(socket.get(), F_SETFD, FD_CLOEXEC);
    remote::makeNonBlocking(socket.get());
    auto connection = remote::Connection::open(remote::Endpoint::current(), std::move(socket),
                                               remote::Role::Server, serveClassObject);
    connection->setPeerPid(::getppid());
    activated_ = true;
}

LocalServer::~LocalServer() {
    for (std::uint32_t cookie : classCookies_)
        CoRevokeClassObject(cookie);
    remote::Endpoint& endpoint = remote::Endpoint::current();
    endpoint.removeAllRegistrations();
    // The callback is cleared before the clients are closed, so that closing the last one does not
    // call into an owner that is itself being torn down.
    endpoint.onLastClientGone({});
    endpoint.closeClients();
}

void LocalServer::addClass(const Guid& clsid, ComPtr<IClassFactory> factory) {
    std::uint32_t cookie = 0;
    if (succeeded(CoRegisterClassObject(clsid, factory.get(), &cookie)))
        classCookies_.push_back(cookie);
}

int LocalServer::descriptor() const {
    return remote::Endpoint::current().descriptor();
}

bool LocalServer::serveReady(int waitMilliseconds) {
    return remote::Endpoint::current().serveReady(waitMilliseconds) > 0;
}

bool LocalServer::serveSignalled() {
    return remote::Endpoint::current().serveSignalled() > 0;
}

void LocalServer::run() {
    remote::Endpoint& endpoint = remote::Endpoint::current();
    // stop() is looked at between rounds: called while a request is served, it ends the loop when
    // that round returns; called before run(), it makes run() return at once.
    while (!stopped_)
        endpoint.serveReady(-1);
}

void LocalServer::onLastClientGone(std::function<void()> callback) {
    remote::Endpoint::current().onLastClientGone(std::move(callback));
}

std::size_t LocalServer::clientCount() const {
    return remote::Endpoint::current().clientCount();
}

HRESULT CoDisconnectObject(IUnknown* object) {
    if (!object)
        return E_POINTER;
    // One object may be reached through several interface pointers; the IUnknown pointer is the
    // one that identifies it, and the exports are searched by that.
    ComPtr<IUnknown> identity;
    if (failed(object->QueryInterface(IUnknown::iid, identity.putVoid())))
        return E_NOINTERFACE;
    // Holds the dropped references until the walk over the connections is done, since releasing
    // one may run the object's own code.
    std::vector<ComPtr<IUnknown>> released;
    for (const auto& connection : remote::Endpoint::current().connections())
        if (auto dropped = connection->exports().disconnect(identity.get()))
            released.push_back(std::move(dropped));
    released.clear();
    return S_OK;
}

} // namespace com
