/*
 * Measures a piece of work against the plain cost of a socket between two processes. Peer forks a
 * child that serves one end of a socket pair, and PingPeer has that child echo fixed-size
 * messages. Each call of BesideRaw's measure times a batch of echoes, then a batch of the work,
 * and keeps both averages. Its destructor publishes the medians as counters, so it has to be
 * destroyed while the benchmark state still exists.
 */
#include "bench/raw_peer.h"

#include <algorithm>
#include <array>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

bool readAll(int socket, char* into, std::size_t count) {
    while (count > 0) {
        ssize_t got = ::read(socket, into, count);
        if (got <= 0)
            return false;
        into += got;
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

bool writeAll(int socket, const char* from, std::size_t count) {
    while (count > 0) {
        ssize_t sent = ::write(socket, from, count);
        if (sent <= 0)
            return false;
        from += sent;
        count -= static_cast<std::size_t>(sent);
    }
    return true;
}

Peer::Peer(const std::function<void(int socket)>& serve) {
    int ends[2];
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends);
    pid_ = ::fork();
    // The child drops its copy of the parent's end, since holding it would keep its own reads from
    // ever seeing the end of the stream. It leaves by _exit, so exit handlers copied from the
    // parent do not run.
    if (pid_ == 0) {
        ::close(ends[0]);
        serve(ends[1]);
        ::_exit(0);
    }
    ::close(ends[1]);
    socket_.reset(ends[0]);
}

Peer::~Peer() {
    // Closing comes first: the child may sit in a read until its stream ends, and waiting before
    // that would hang.
    socket_.reset();
    ::waitpid(pid_, nullptr, 0);
}

PingPeer::PingPeer()
    : peer_([](int socket) {
          std::array<char, PING_BYTES> buffer{};
          while (readAll(socket, buffer.data(), buffer.size()) &&
                 writeAll(socket, buffer.data(), buffer.size())) {
          }
      }) {}

bool PingPeer::roundTrip() {
    std::array<char, PING_BYTES> message{};
    return writeAll(peer_.socket(), message.data(), message.size()) &&
           readAll(peer_.socket(), message.data(), message.size());
}

namespace {
double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    // For an even count this is the upper of the two middle values: of four, the third smallest.
    auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}
} // namespace

bool BesideRaw::measure(const std::function<bool()>& work) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (int i = 0; i < RUN; ++i)
        if (!peer_.roundTrip())
            return false;
    const auto between = Clock::now();
    for (int i = 0; i < RUN; ++i)
        if (!work())
            return false;
    const auto end = Clock::now();
    // Reached only when both batches succeeded, so the two lists stay equal in length.
    raw_.push_back(std::chrono::duration<double, std::micro>(between - start).count() / RUN);
    work_.push_back(std::chrono::duration<double, std::micro>(end - between).count() / RUN);
    return true;
}

BesideRaw::~BesideRaw() {
    const double raw = median(raw_);
    const double work = median(work_);
    state_.counters["raw_us"] = raw;
    state_.counters["call_us"] = work;
    // With raw 10, work 45 and two round trips the ratio is 45 / 20 = 2.25; with no samples it is
    // 0.
    state_.counters["ratio"] = raw > 0 ? work / (raw * roundTrips_) : 0;
}

} // namespace bench
