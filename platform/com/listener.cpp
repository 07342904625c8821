/*
 * Accepts clients on a listening socket and opens a server connection for each one that runs as
 * the same user. The endpoint calls onReady when the socket is readable, and that call takes
 * connections until accepting fails. When descriptors or memory run out, pause() arms a timer and
 * stops watching the socket; the timer's own onReady then calls resume(), which watches it again.
 */
#include "platform/com/listener.h"

#include "platform/com/connection.h"
#include "platform/com/socket.h"

#include <algorithm>
#include <cerrno>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace com::remote {

namespace {
constexpr std::chrono::milliseconds firstPause{10};
constexpr std::chrono::milliseconds longestPause{500};
} // namespace

// The timer that ends a pause. Its descriptor is made with the listener:
// when a pause is needed there is none to be had.
class Listener::Pause final : public Watch {
public:
    Pause(Endpoint& endpoint, Listener& listener)
        : endpoint_(endpoint), listener_(listener),
          timer_(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {
        if (timer_)
            key_ = endpoint_.watch(timer_.get(), EPOLLIN, this);
    }
    ~Pause() {
        if (timer_)
            endpoint_.unwatch(key_, timer_.get());
    }
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;

    bool start(std::chrono::milliseconds length) {
        if (!timer_)
            return false;
        // Only it_value is set, so the timer fires once. A length of zero would disarm it, but the
        // clamp in pause() gives at least 10 ms. 500 ms becomes 0 s and 500000000 ns.
        itimerspec when{};
        when.it_value.tv_sec = length.count() / 1000;
        when.it_value.tv_nsec = (length.count() % 1000) * 1000000;
        return ::timerfd_settime(timer_.get(), 0, &when, nullptr) == 0;
    }

    void onReady(std::uint32_t) override {
        std::uint64_t expirations = 0;
        // Reading takes the expiry count and so ends the timer's readable state; when there is no
        // count the read fails and the socket stays unwatched.
        if (::read(timer_.get(), &expirations, sizeof expirations) == sizeof expirations)
            listener_.resume();
    }

private:
    Endpoint& endpoint_;
    Listener& listener_;
    UniqueFd timer_;
    std::uint64_t key_ = 0;
};

Listener::Listener(Endpoint& endpoint, UniqueFd socket, std::filesystem::path path, const Guid& clsid,
                   ComPtr<IUnknown> object)
    : endpoint_(endpoint), socket_(std::move(socket)), path_(std::move(path)), clsid_(clsid),
      object_(std::move(object)) {
    watchKey_ = endpoint_.watch(socket_.get(), EPOLLIN, this);
    pause_ = std::make_unique<Pause>(endpoint_, *this);
}

Listener::~Listener() {
    // Goes first, so that the timer cannot resume a watch that is already removed.
    pause_.reset();
    endpoint_.unwatch(watchKey_, socket_.get());
    ::unlink(path_.c_str());
}

void Listener::pause() {
    // Pauses in a row last 10, 20, 40 ms and so on up to 500; an accepted connection sets the
    // length back to 0.
    pauseLength_ = std::clamp(pauseLength_ * 2, firstPause, longestPause);
    // The socket is unwatched only once the timer is running, as the timer is what brings the
    // watch back.
    if (pause_->start(pauseLength_))
        endpoint_.changeWatch(watchKey_, socket_.get(), 0);
}

void Listener::resume() {
    endpoint_.changeWatch(watchKey_, socket_.get(), EPOLLIN);
}

void Listener::onReady(std::uint32_t) {
    for (;;) {
        UniqueFd accepted(::accept4(socket_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!accepted) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            // Out of descriptors the socket stays readable: waiting on it
            // again at once would spin until some are freed.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                pause();
            return;
        }
        pauseLength_ = std::chrono::milliseconds(0);
        auto peer = peerCredentials(accepted.get());
        if (!peer || !peer->sameUser)
            continue; // closed unread
        // The callback below captures these copies and not the listener, so it can outlive the
        // listener and still hold the object.
        ComPtr<IUnknown> object = object_;
        Guid clsid = clsid_;
        auto connection = Connection::open(endpoint_, std::move(accepted), Role::Server,
                                           [object, clsid](const Guid& asked, ComPtr<IUnknown>& root) {
                                               if (asked != clsid)
                                                   return MK_E_UNAVAILABLE;
                                               root = object;
                                               return S_OK;
                                           });
        connection->setPeerPid(peer->pid);
    }
}

} // namespace com::remote
