#pragma once

#include "platform/com/apartment.h"
#include "platform/com/unique_fd.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

namespace com::remote {

class Connection;
class Listener;

// Something watched through the endpoint's descriptor.
class Watch {
public:
    virtual void onReady(std::uint32_t events) = 0;

protected:
    ~Watch() = default;
};

// A deadline watched like a socket: expired() once it has passed.
class Timer final : public Watch {
public:
    explicit Timer(std::chrono::milliseconds after);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    bool expired() const { return expired_; }
    void onReady(std::uint32_t events) override;

private:
    UniqueFd timer_;
    std::uint64_t key_ = 0;
    bool expired_ = false;
};

// This thread's side of every cross-process conversation: its connections,
// its running-object registrations and the servers it started, all watched
// through one epoll descriptor.
class Endpoint {
public:
    // The calling thread's endpoint, made on first use.
    static Endpoint& current();

    Endpoint();
    ~Endpoint();
    Endpoint(const Endpoint&) = delete;
    Endpoint& operator=(const Endpoint&) = delete;

    int descriptor() const { return epoll_.get(); }
    std::thread::id thread() const { return thread_; }

    std::uint64_t watch(int descriptor, std::uint32_t events, Watch* watch);
    void changeWatch(std::uint64_t key, int descriptor, std::uint32_t events);
    void unwatch(std::uint64_t key, int descriptor);

    // Serves what is ready now; with a timeout, first waits up to it for
    // something to be ready (-1: without limit).
    void serveReady(int timeoutMilliseconds = 0);
    // Serves everything until `done` holds, waiting through the apartment's
    // message pump; `preferred` is the connection the answer comes on, and
    // `call` what the pump is told of the wait (none: a wait it cannot
    // end). S_OK, or the failure the pump ended the wait with.
    HRESULT waitUntil(const std::function<bool()>& done, Connection* preferred, WaitingCall* call = nullptr);

    // Connections. A server connection is one a client opened to this
    // process; it counts as a client.
    void addConnection(std::shared_ptr<Connection> connection);
    void removeConnection(Connection* connection);
    std::vector<std::shared_ptr<Connection>> connections() const;
    std::size_t clientCount() const { return clients_; }
    void onLastClientGone(std::function<void()> callback) { lastClientGone_ = std::move(callback); }
    // Closes the connections of this process's clients.
    void closeClients();

    // Running-object registrations served by this thread.
    void addRegistration(std::uint32_t cookie, std::unique_ptr<Listener> listener);
    bool removeRegistration(std::uint32_t cookie);
    Listener* registration(std::uint32_t cookie) const;
    void removeAllRegistrations();

private:
    HRESULT waitFor(const std::function<bool()>& done, Connection* preferred, WaitingCall& call);
    void tellLastClientGone();

    UniqueFd epoll_;
    std::thread::id thread_;
    std::uint64_t nextKey_ = 1;
    std::unordered_map<std::uint64_t, Watch*> watches_;
    std::vector<std::shared_ptr<Connection>> connections_;
    std::size_t clients_ = 0;
    std::function<void()> lastClientGone_;
    bool lastClientGonePending_ = false;
    std::map<std::uint32_t, std::unique_ptr<Listener>> registrations_;
    bool closing_ = false;
};

} // namespace com::remote
