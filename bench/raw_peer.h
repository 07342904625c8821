// The raw Unix socket the cross-process calls ride on, without them: a
// child process on the other end of a socket pair, and timings of a
// benchmark's calls taken in turn with round trips of 64 bytes on it.
#pragma once

#include "platform/com/unique_fd.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstddef>
#include <functional>
#include <sys/types.h>
#include <vector>

namespace bench {

constexpr std::size_t PING_BYTES = 64;

bool readAll(int socket, char* into, std::size_t count);
bool writeAll(int socket, const char* from, std::size_t count);

// A child process on the other end of a socket pair, running `serve` on
// its end until this side closes.
class Peer {
public:
    explicit Peer(const std::function<void(int socket)>& serve);
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;
    int socket() const { return socket_.get(); }

private:
    pid_t pid_ = 0;
    com::UniqueFd socket_;
};

// A peer that sends back every 64 bytes it is sent.
class PingPeer {
public:
    PingPeer();
    bool roundTrip();

private:
    Peer peer_;
};

// Each iteration of a benchmark times a few raw round trips and then as many
// runs of the benchmark's own work, so that the two are measured under the
// same load however the machine's speed swings during the run. They go in
// runs rather than one by one: what a server does after its answer is
// charged to whatever runs next on a busy processor, and a run charges it
// to its own kind but once. Reports the medians of one round trip (raw_us)
// and of the work done once (call_us), and their ratio (ratio), as
// counters; the ratio is to `roundTrips` raw round trips, those the work
// cannot do without.
class BesideRaw {
public:
    explicit BesideRaw(benchmark::State& state, int roundTrips = 1)
        : state_(state), roundTrips_(roundTrips) {}
    ~BesideRaw();
    BesideRaw(const BesideRaw&) = delete;
    BesideRaw& operator=(const BesideRaw&) = delete;

    // The round trips of a run, and the times the work is done in one.
    static constexpr int RUN = 16;
    // RUN raw round trips, then `work` RUN times; false when any failed.
    bool measure(const std::function<bool()>& work);

private:
    benchmark::State& state_;
    int roundTrips_;
    PingPeer peer_;
    std::vector<double> raw_;
    std::vector<double> work_;
};

} // namespace bench
