// Cross-process calls, each measured beside the raw Unix socket they ride
// on: a ping-pong of 64 bytes, a bulk transfer and a large answer to a
// one-byte request between two processes, then calls on the test server.
#include "bench/raw_peer.h"
#include "platform/com/activation.h"
#include "platform/com/registry.h"
#include "platform/com/unique_fd.h"
#include "tests/platform/com/remote/test_model.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace quenlow::testserver;

using bench::PING_BYTES;
using bench::readAll;
using bench::writeAll;
using Peer = bench::Peer;

constexpr std::size_t BULK_BYTES = 8u << 20;
// About the frame that answers Value2 of 100,000 cells of several kinds.
constexpr std::size_t REPLY_BYTES = 900u << 10;

void RawSocketRoundTrip(benchmark::State& state) {
    Peer peer([](int socket) {
        std::array<char, PING_BYTES> buffer{};
        while (readAll(socket, buffer.data(), buffer.size()) &&
               writeAll(socket, buffer.data(), buffer.size())) {
        }
    });
    std::array<char, PING_BYTES> message{};
    for (auto _ : state) {
        if (!writeAll(peer.socket(), message.data(), message.size()) ||
            !readAll(peer.socket(), message.data(), message.size()))
            state.SkipWithError("the peer went away");
    }
}
BENCHMARK(RawSocketRoundTrip)->UseRealTime();

void RawSocketBulk(benchmark::State& state) {
    Peer peer([](int socket) {
        std::vector<char> buffer(1u << 20);
        for (;;) {
            std::size_t received = 0;
            while (received < BULK_BYTES) {
                ssize_t got = ::read(socket, buffer.data(), std::min(buffer.size(), BULK_BYTES - received));
                if (got <= 0)
                    return;
                received += static_cast<std::size_t>(got);
            }
            char done = 1;
            if (!writeAll(socket, &done, 1))
                return;
        }
    });
    std::vector<char> payload(BULK_BYTES, 'x');
    for (auto _ : state) {
        char done = 0;
        if (!writeAll(peer.socket(), payload.data(), payload.size()) || !readAll(peer.socket(), &done, 1))
            state.SkipWithError("the peer went away");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(BULK_BYTES));
}
BENCHMARK(RawSocketBulk)->UseRealTime();

// One byte asked, REPLY_BYTES answered: what a large reply costs on the
// socket alone, with nothing made or read on either side. Unlike the bulk
// transfer, nothing is under way while the request crosses.
void RawSocketBulkReply(benchmark::State& state) {
    Peer peer([](int socket) {
        const std::vector<char> reply(REPLY_BYTES, 'x');
        char asked = 0;
        while (readAll(socket, &asked, 1) && writeAll(socket, reply.data(), reply.size())) {
        }
    });
    std::vector<char> reply(REPLY_BYTES);
    for (auto _ : state) {
        const char ask = 1;
        if (!writeAll(peer.socket(), &ask, 1) || !readAll(peer.socket(), reply.data(), reply.size()))
            state.SkipWithError("the peer went away");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(REPLY_BYTES));
}
BENCHMARK(RawSocketBulkReply)->UseRealTime();

// Reads what has come without waiting; false once the peer has gone.
bool readSome(int socket, char* into, std::size_t count, std::size_t& got) {
    ssize_t read = ::recv(socket, into, count, MSG_DONTWAIT);
    if (read > 0)
        got += static_cast<std::size_t>(read);
    return read > 0 || (read < 0 && (errno == EAGAIN || errno == EINTR));
}

// The raw round trip with the waits a call makes: the peer sleeps in
// epoll_wait on a descriptor that watches its socket, as a server waits on
// the runtime's one descriptor, and the caller in poll on its socket, as a
// call waits for its answer; each then reads without waiting. Beside the
// plain round trip, whose two sides sleep in the read itself, its ratio is
// what the waiting alone costs a call.
void PolledRoundTripBesideRaw(benchmark::State& state) {
    Peer peer([](int socket) {
        const com::UniqueFd epoll(::epoll_create1(EPOLL_CLOEXEC));
        epoll_event watched{};
        watched.events = EPOLLIN;
        ::epoll_ctl(epoll.get(), EPOLL_CTL_ADD, socket, &watched);
        std::array<char, PING_BYTES> buffer{};
        for (;;) {
            epoll_event ready[8];
            if (::epoll_wait(epoll.get(), ready, 8, -1) < 0 && errno != EINTR)
                return;
            std::size_t got = 0;
            if (!readSome(socket, buffer.data(), buffer.size(), got) || !writeAll(socket, buffer.data(), got))
                return;
        }
    });
    std::array<char, PING_BYTES> message{};
    const auto roundTrip = [&] {
        if (!writeAll(peer.socket(), message.data(), message.size()))
            return false;
        for (std::size_t got = 0; got < message.size();) {
            pollfd ready{peer.socket(), POLLIN, 0};
            if ((::poll(&ready, 1, -1) < 0 && errno != EINTR) ||
                !readSome(peer.socket(), message.data() + got, message.size() - got, got))
                return false;
        }
        return true;
    };
    bench::BesideRaw timing(state);
    for (auto _ : state) {
        if (!timing.measure(roundTrip)) {
            state.SkipWithError("the peer went away");
            break;
        }
    }
}
BENCHMARK(PolledRoundTripBesideRaw)->UseRealTime();

#ifdef QUENLOW_TEST_SERVER

// A registry and a runtime folder of the benchmark's own, with the test
// server registered in it.
class TestServerSetting {
public:
    TestServerSetting() {
        char pattern[] = "/tmp/quenlow-bench-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        std::filesystem::create_directory(folder_ / "runtime");
        std::filesystem::permissions(folder_ / "runtime", std::filesystem::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", (folder_ / "runtime").c_str(), 1);
        ::setenv("QUENLOW_COM_REGISTRY", (folder_ / "registry").c_str(), 1);
        com::registerLocalServer(TEST_PROGID, TEST_CLSID, QUENLOW_TEST_SERVER);
    }
    ~TestServerSetting() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

private:
    std::filesystem::path folder_;
};

const TestServerSetting& setting() {
    static TestServerSetting instance;
    return instance;
}

com::ComPtr<com::IDispatch> startServer(benchmark::State& state) {
    setting();
    com::ComPtr<com::IDispatch> server;
    if (com::failed(com::CoCreateInstance(TEST_CLSID, nullptr, com::CLSCTX_LOCAL_SERVER, com::IDispatch::iid,
                                          server.putVoid())))
        state.SkipWithError("the test server did not start");
    return server;
}

// The server's Name, by its member id: one round trip.
bool readName(com::IDispatch& server) {
    const com::DispParams none;
    com::Variant name;
    return server.Invoke(member::Name, com::IID_NULL, 0, com::DISPATCH_PROPERTYGET, none, &name, nullptr,
                         nullptr) == com::S_OK &&
           name.string().size() == 7;
}

// The server's Name, its id looked up first: two round trips.
bool readNameByName(com::IDispatch& server) {
    static const std::u16string names[] = {u"Name"};
    const com::DispParams none;
    com::DispId id = com::DISPID_UNKNOWN;
    com::Variant name;
    com::ExcepInfo exception;
    return server.GetIDsOfNames(com::IID_NULL, names, 0, std::span(&id, 1)) == com::S_OK &&
           server.Invoke(id, com::IID_NULL, 0, com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET, none, &name,
                         &exception, nullptr) == com::S_OK;
}

// Calls `read` on the test server once an iteration, with `besideRaw` in
// turn with raw round trips.
void callServer(benchmark::State& state, bool (*read)(com::IDispatch&), bool besideRaw) {
    auto server = startServer(state);
    if (!server)
        return;
    std::optional<bench::BesideRaw> timing;
    if (besideRaw)
        timing.emplace(state);
    const auto once = [&] { return read(*server); };
    for (auto _ : state)
        if (!(timing ? timing->measure(once) : once()))
            state.SkipWithError("the call failed");
}

void TypedCall(benchmark::State& state) {
    callServer(state, readName, false);
}
BENCHMARK(TypedCall)->UseRealTime();

// A typed call and a raw round trip in turn, each iteration: their ratio
// under the same load.
void TypedCallBesideRaw(benchmark::State& state) {
    callServer(state, readName, true);
}
BENCHMARK(TypedCallBesideRaw)->UseRealTime();

void CallByName(benchmark::State& state) {
    callServer(state, readNameByName, false);
}
BENCHMARK(CallByName)->UseRealTime();

void CallByNameBesideRaw(benchmark::State& state) {
    callServer(state, readNameByName, true);
}
BENCHMARK(CallByNameBesideRaw)->UseRealTime();

// One call returning a 1000 x 100 matrix: `member` is Numbers for an array
// of doubles, Matrix for an array of values holding them.
void transferMatrix(benchmark::State& state, com::DispId member) {
    auto server = startServer(state);
    if (!server)
        return;
    com::DispParams size;
    size.args = {com::Variant(100), com::Variant(1000)};
    for (auto _ : state) {
        com::Variant matrix;
        if (server->Invoke(member, com::IID_NULL, 0, com::DISPATCH_METHOD, size, &matrix, nullptr, nullptr) !=
                com::S_OK ||
            matrix.array().count() != 100000)
            state.SkipWithError("the call failed");
        benchmark::DoNotOptimize(matrix);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 1000 * 100 *
                            static_cast<std::int64_t>(sizeof(double)));
}

void ArrayTransfer1000x100(benchmark::State& state) {
    transferMatrix(state, member::Numbers);
}
BENCHMARK(ArrayTransfer1000x100)->UseRealTime();

void ArrayTransfer1000x100Variants(benchmark::State& state) {
    transferMatrix(state, member::Matrix);
}
BENCHMARK(ArrayTransfer1000x100Variants)->UseRealTime();

void ColdActivation(benchmark::State& state) {
    setting();
    const com::DispParams none;
    for (auto _ : state) {
        com::ComPtr<com::IDispatch> server;
        com::Variant name;
        if (com::failed(com::CoCreateInstance(TEST_CLSID, nullptr, com::CLSCTX_LOCAL_SERVER,
                                              com::IDispatch::iid, server.putVoid())) ||
            server->Invoke(member::Name, com::IID_NULL, 0, com::DISPATCH_PROPERTYGET, none, &name, nullptr,
                           nullptr) != com::S_OK)
            state.SkipWithError("the server did not start");
        state.PauseTiming();
        server = nullptr; // it ends by itself once its last client has gone
        state.ResumeTiming();
    }
}
BENCHMARK(ColdActivation)->UseRealTime()->Unit(benchmark::kMillisecond);

#endif

} // namespace
