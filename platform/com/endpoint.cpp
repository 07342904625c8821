#include "platform/com/endpoint.h"

#include "platform/com/apartment.h"
#include "platform/com/connection.h"
#include "platform/com/listener.h"

#include <algorithm>
#include <cerrno>
#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <utility>

namespace com::remote {

Timer::Timer(std::chrono::milliseconds after)
    : timer_(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {
    itimerspec when{};
    auto count = std::max<std::int64_t>(after.count(), 1);
    when.it_value.tv_sec = count / 1000;
    when.it_value.tv_nsec = (count % 1000) * 1000000;
    ::timerfd_settime(timer_.get(), 0, &when, nullptr);
    key_ = Endpoint::current().watch(timer_.get(), EPOLLIN, this);
}

Timer::~Timer() {
    Endpoint::current().unwatch(key_, timer_.get());
}

void Timer::onReady(std::uint32_t) {
    std::uint64_t expirations = 0;
    if (::read(timer_.get(), &expirations, sizeof expirations) == sizeof expirations)
        expired_ = true;
}

Endpoint& Endpoint::current() {
    thread_local Endpoint endpoint;
    return endpoint;
}

Endpoint::Endpoint() : epoll_(::epoll_create1(EPOLL_CLOEXEC)), thread_(std::this_thread::get_id()) {}

Endpoint::~Endpoint() {
    closing_ = true;
    registrations_.clear();
    sendHeldReleases();
    auto connections = std::move(connections_);
    for (auto& connection : connections)
        connection->close(RPC_E_DISCONNECTED);
    connections.clear();
}

std::uint64_t Endpoint::watch(int descriptor, std::uint32_t events, Watch* watch) {
    std::uint64_t key = nextKey_++;
    epoll_event event{};
    event.events = events;
    event.data.u64 = key;
    ::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, descriptor, &event);
    watches_[key] = watch;
    return key;
}

void Endpoint::changeWatch(std::uint64_t key, int descriptor, std::uint32_t events) {
    epoll_event event{};
    event.events = events;
    event.data.u64 = key;
    ::epoll_ctl(epoll_.get(), EPOLL_CTL_MOD, descriptor, &event);
}

void Endpoint::unwatch(std::uint64_t key, int descriptor) {
    ::epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, descriptor, nullptr);
    watches_.erase(key);
}

int Endpoint::serveReady(int timeoutMilliseconds) {
    sendHeldReleases();
    epoll_event events[32];
    int count;
    do {
        count = ::epoll_wait(epoll_.get(), events, 32, timeoutMilliseconds);
    } while (count < 0 && errno == EINTR);
    for (int i = 0; i < count; ++i) {
        // A watch may have gone while an earlier one was served.
        auto found = watches_.find(events[i].data.u64);
        if (found != watches_.end())
            found->second->onReady(events[i].events);
    }
    if (count > 0)
        lastServedKey_ = events[count - 1].data.u64;
    tellLastClientGone();
    return count;
}

int Endpoint::serveSignalled() {
    // Asking costs a system call a turn, and a client that waits for its
    // answer is most often the one that sends next.
    constexpr int TURNS_WITHOUT_ASKING = 8;
    if (turnsWithoutAsking_ < TURNS_WITHOUT_ASKING) {
        // A connection closed meanwhile has left the list, and its key is never given again.
        if (std::shared_ptr<Connection> last = connectionWatching(lastServedKey_); last && last->isOpen()) {
            sendHeldReleases();
            if (last->serveIfReadable()) {
                ++turnsWithoutAsking_;
                tellLastClientGone();
                return 1;
            }
        }
    }
    turnsWithoutAsking_ = 0;
    return serveReady(0);
}

std::shared_ptr<Connection> Endpoint::connectionWatching(std::uint64_t key) const {
    for (const auto& connection : connections_)
        if (connection->watchKey() == key)
            return connection;
    return nullptr;
}

void Endpoint::tellLastClientGone() {
    if (std::exchange(lastClientGonePending_, false) && clients_ == 0 && lastClientGone_)
        lastClientGone_();
}

HRESULT Endpoint::waitUntil(const std::function<bool()>& done, Connection* preferred, WaitingCall* call) {
    WaitingCall uncancellable;
    HRESULT hr = waitFor(done, preferred, call ? *call : uncancellable);
    tellLastClientGone();
    return hr;
}

HRESULT Endpoint::waitFor(const std::function<bool()>& done, Connection* preferred, WaitingCall& call) {
    call.descriptor = epoll_.get();
    sendHeldReleases();
    while (!done()) {
        // Frames read earlier, while this call's reply was being looked for
        // further up, come first.
        if (preferred && preferred->isOpen() && preferred->serveBuffered())
            continue;
        if (HRESULT hr = waitOnce(call, preferred); failed(hr) && call.cancellable)
            return hr;
        if (preferred && preferred->isOpen()) {
            preferred->onReady(EPOLLIN);
            if (done())
                return S_OK;
        }
        serveReady();
    }
    return S_OK;
}

// Waits once for something to serve. A thread without a message pump of its
// own that watches nothing but the connection its answer comes on sleeps on
// that connection's socket itself: the answer then wakes it directly, not
// through the epoll descriptor that holds the socket, which costs the
// kernel a second wakeup for every answer.
HRESULT Endpoint::waitOnce(WaitingCall& call, Connection* preferred) {
    if (preferred && preferred->isOpen() && !hasMessagePump() && watchesOnly(*preferred)) {
        preferred->waitUntilReady();
        return S_OK;
    }
    return pumpUntilReadable(call);
}

// Whether nothing but `connection` could become ready while this thread
// sleeps: the frame clock counts only while a frame's deadline runs.
bool Endpoint::watchesOnly(const Connection& connection) const {
    std::size_t others = watches_.size() - watches_.count(connection.watchKey());
    if (frameTimer_ && frameDeadlines_.empty())
        --others;
    return others == 0;
}

void Endpoint::sendHeldReleases() {
    // By index: sending may close a connection, which leaves the list.
    for (std::size_t i = 0; i < connections_.size(); ++i)
        if (connections_[i]->holdsReleases())
            std::shared_ptr<Connection>(connections_[i])->sendHeldReleases();
}

void Endpoint::addConnection(std::shared_ptr<Connection> connection) {
    if (connection->role() == Role::Server)
        ++clients_;
    connections_.push_back(std::move(connection));
}

void Endpoint::removeConnection(Connection* connection) {
    auto found = std::find_if(connections_.begin(), connections_.end(),
                              [&](const auto& candidate) { return candidate.get() == connection; });
    if (found == connections_.end())
        return;
    std::shared_ptr<Connection> removed = std::move(*found);
    connections_.erase(found);
    // Told from serveReady once this turn is done, not from inside the
    // closing connection: the callback may well end the server.
    if (removed->role() == Role::Server && --clients_ == 0 && !closing_)
        lastClientGonePending_ = true;
}

std::vector<std::shared_ptr<Connection>> Endpoint::connections() const {
    return connections_;
}

void Endpoint::closeClients() {
    std::vector<std::shared_ptr<Connection>> clients;
    for (const auto& connection : connections_)
        if (connection->role() == Role::Server)
            clients.push_back(connection);
    bool wasClosing = std::exchange(closing_, true);
    for (auto& connection : clients)
        connection->close(RPC_E_DISCONNECTED);
    closing_ = wasClosing;
}

void Endpoint::frameBegun(Connection* connection) {
    auto when = std::chrono::steady_clock::now() + frameDeadline_;
    frameDeadlines_[connection] = when;
    if (!frameClockArmedFor_ || when < *frameClockArmedFor_)
        armFrameClock(when);
}

void Endpoint::armFrameClock(std::chrono::steady_clock::time_point when) {
    if (!frameTimer_) {
        // Out of descriptors, frames go without deadlines until one is free.
        frameTimer_.reset(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC));
        if (!frameTimer_)
            return;
        watch(frameTimer_.get(), EPOLLIN, &frameClock_);
    }
    auto after =
        std::chrono::duration_cast<std::chrono::nanoseconds>(when - std::chrono::steady_clock::now());
    auto count = std::max<std::int64_t>(after.count(), 1);
    itimerspec setting{};
    setting.it_value.tv_sec = count / 1000000000;
    setting.it_value.tv_nsec = count % 1000000000;
    ::timerfd_settime(frameTimer_.get(), 0, &setting, nullptr);
    frameClockArmedFor_ = when;
}

void Endpoint::FrameClock::onReady(std::uint32_t) {
    endpoint_.frameDeadlinesPassed();
}

void Endpoint::frameDeadlinesPassed() {
    std::uint64_t expirations = 0;
    if (::read(frameTimer_.get(), &expirations, sizeof expirations) != sizeof expirations)
        return;
    frameClockArmedFor_.reset();
    auto now = std::chrono::steady_clock::now();
    std::vector<Connection*> overdue;
    for (const auto& [connection, when] : frameDeadlines_)
        if (when <= now)
            overdue.push_back(connection);
    for (Connection* connection : overdue) {
        // An earlier one's close may have run code that ended this one's frame.
        auto found = frameDeadlines_.find(connection);
        if (found == frameDeadlines_.end() || found->second > now)
            continue;
        frameDeadlines_.erase(found);
        auto held = std::find_if(connections_.begin(), connections_.end(),
                                 [&](const auto& candidate) { return candidate.get() == connection; });
        if (held != connections_.end())
            std::shared_ptr<Connection>(*held)->frameOverdue();
    }
    if (!frameDeadlines_.empty()) {
        auto earliest = std::min_element(frameDeadlines_.begin(), frameDeadlines_.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
        armFrameClock(earliest->second);
    }
}

void Endpoint::addRegistration(std::uint32_t cookie, std::unique_ptr<Listener> listener) {
    registrations_[cookie] = std::move(listener);
}

bool Endpoint::removeRegistration(std::uint32_t cookie) {
    auto found = registrations_.find(cookie);
    if (found == registrations_.end())
        return false;
    std::unique_ptr<Listener> removed = std::move(found->second);
    registrations_.erase(found);
    return true;
}

Listener* Endpoint::registration(std::uint32_t cookie) const {
    auto found = registrations_.find(cookie);
    return found == registrations_.end() ? nullptr : found->second.get();
}

void Endpoint::removeAllRegistrations() {
    auto removed = std::move(registrations_);
    registrations_.clear();
}

} // namespace com::remote
