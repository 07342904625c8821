#pragma once

#include "platform/com/class_factory.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace com {

// The descriptor on which a server started by activation finds the socket
// to its client.
inline constexpr int ACTIVATION_DESCRIPTOR = 3;

// True when the arguments hold -Embedding (or /Embedding): the process was
// started by a client's CoCreateInstance.
bool isEmbeddingStart(int argc, char** argv);

// One class a server executable serves, for --regserver/--unregserver.
struct ServerClass {
    std::u16string_view progId;
    Guid clsid;
};

// Handles --regserver (registers every class with the running executable
// as local server) and --unregserver (removes them). nullopt when neither
// argument was given; else the exit code to end with, a failure having been
// told on standard error.
std::optional<int> handleRegistrationArguments(int argc, char** argv, std::span<const ServerClass> classes);

// The serving side of a local server program, on the calling thread.
// Everything it serves (the client that started it, clients of its
// running-object registrations, calls back on connections it made itself)
// is watched through one descriptor: a Qt server puts one socket notifier on
// descriptor() and calls serveSignalled() when it fires; a plain server calls
// run().
class LocalServer {
public:
    // Without arguments: serves running-object registrations and its own
    // connections only.
    LocalServer();
    // Takes over the client socket when the arguments say -Embedding.
    LocalServer(int argc, char** argv);
    // Revokes the class objects registered through it and every
    // running-object registration of this thread, and closes the
    // connections of its clients.
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    bool startedByActivation() const { return activated_; }

    // Serves `factory` to clients that ask for `clsid` (CoRegisterClassObject).
    void addClass(const Guid& clsid, ComPtr<IClassFactory> factory);

    // Readable whenever there is something to serve.
    int descriptor() const;
    // Serves everything that is ready, first waiting for something up to
    // `waitMilliseconds` (-1: without limit); false when nothing was.
    bool serveReady(int waitMilliseconds = 0);
    // Serves what is ready once descriptor() has been seen readable: what
    // a socket notifier on it calls. False when nothing was.
    bool serveSignalled();
    // Serves until stop() is called.
    void run();
    void stop() { stopped_ = true; }

    // Called (from serveReady) when the last client connection has gone:
    // an invisible server that holds nothing of the user's ends itself.
    void onLastClientGone(std::function<void()> callback);
    std::size_t clientCount() const;

private:
    bool activated_ = false;
    bool stopped_ = false;
    std::vector<std::uint32_t> classCookies_;
};

// Cuts every peer off `object`: the references they held are dropped, and
// their later calls on it fail with RPC_E_DISCONNECTED.
HRESULT CoDisconnectObject(IUnknown* object);

} // namespace com
