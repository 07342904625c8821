#pragma once

#include "platform/com/apartment.h"
#include "platform/com/unique_fd.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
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
    // What all connections together may hold for frames not yet whole,
    // beyond each one's ordinary read buffer: four of the largest frames.
    static constexpr std::size_t DEFAULT_INPUT_BUDGET = std::size_t{256} << 20;
    // How long a frame may take to arrive once its first byte has: the
    // bound of a connection's opening.
    static constexpr std::chrono::milliseconds DEFAULT_FRAME_DEADLINE{30000};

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
    // something to be ready (-1: without limit). How many descriptors were
    // ready; -1 when the wait failed.
    int serveReady(int timeoutMilliseconds = 0);
    // Serves what is ready once descriptor() has been seen readable. The
    // connection served last is read first, without asking the descriptor
    // which one is ready, as long as it has something; every few turns,
    // and whenever it has nothing, the descriptor is asked, so that
    // nothing else waits long behind a busy peer. What serveReady returns.
    int serveSignalled();
    // Serves everything until `done` holds, waiting through the apartment's
    // message pump; `preferred` is the connection the answer comes on, and
    // `call` what the pump is told of the wait (none: a wait it cannot
    // end). S_OK, or the failure the pump ended the wait with.
    HRESULT waitUntil(const std::function<bool()>& done, Connection* preferred, WaitingCall* call = nullptr);

    // Sends what every client connection holds back of its releases.
    void sendHeldReleases();

    // Connections. A server connection is one a client opened to this
    // process; it counts as a client.
    void addConnection(std::shared_ptr<Connection> connection);
    void removeConnection(Connection* connection);
    std::vector<std::shared_ptr<Connection>> connections() const;
    std::size_t clientCount() const { return clients_; }
    void onLastClientGone(std::function<void()> callback) { lastClientGone_ = std::move(callback); }
    // Closes the connections of this process's clients.
    void closeClients();

    // Input held for frames not yet whole. A connection asks before its
    // buffer grows and is refused when the growth would pass the budget.
    void setInputBudget(std::size_t bytes) { inputBudget_ = bytes; }
    std::size_t inputHeld() const { return inputHeld_; }
    bool holdInput(std::size_t bytes) {
        if (inputHeld_ > inputBudget_ || bytes > inputBudget_ - inputHeld_)
            return false;
        inputHeld_ += bytes;
        return true;
    }
    void releaseInput(std::size_t bytes) { inputHeld_ -= bytes; }

    // A connection whose frame has begun to arrive is told frameOverdue()
    // once the deadline has passed, unless the frame ended before.
    void setFrameDeadline(std::chrono::milliseconds after) { frameDeadline_ = after; }
    void frameBegun(Connection* connection);
    void frameEnded(Connection* connection) { frameDeadlines_.erase(connection); }

    // Running-object registrations served by this thread.
    void addRegistration(std::uint32_t cookie, std::unique_ptr<Listener> listener);
    bool removeRegistration(std::uint32_t cookie);
    Listener* registration(std::uint32_t cookie) const;
    void removeAllRegistrations();

private:
    // The one timer behind every frame's deadline, armed for the earliest.
    class FrameClock final : public Watch {
    public:
        explicit FrameClock(Endpoint& endpoint) : endpoint_(endpoint) {}
        void onReady(std::uint32_t events) override;

    private:
        Endpoint& endpoint_;
    };

    HRESULT waitFor(const std::function<bool()>& done, Connection* preferred, WaitingCall& call);
    HRESULT waitOnce(WaitingCall& call, Connection* preferred);
    bool watchesOnly(const Connection& connection) const;
    void tellLastClientGone();
    // The connection whose socket has the watch `key`, if any.
    std::shared_ptr<Connection> connectionWatching(std::uint64_t key) const;
    void armFrameClock(std::chrono::steady_clock::time_point when);
    void frameDeadlinesPassed();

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
    // The watch served last (0: none), whose connection serveSignalled
    // reads first, and how many turns in a row have served it without
    // asking the descriptor.
    std::uint64_t lastServedKey_ = 0;
    int turnsWithoutAsking_ = 0;

    std::size_t inputBudget_ = DEFAULT_INPUT_BUDGET;
    std::size_t inputHeld_ = 0;
    std::chrono::milliseconds frameDeadline_ = DEFAULT_FRAME_DEADLINE;
    std::unordered_map<Connection*, std::chrono::steady_clock::time_point> frameDeadlines_;
    FrameClock frameClock_{*this};
    UniqueFd frameTimer_;
    std::optional<std::chrono::steady_clock::time_point> frameClockArmedFor_;
};

} // namespace com::remote
