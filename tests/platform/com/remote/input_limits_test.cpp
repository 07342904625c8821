#include "platform/com/endpoint.h"
#include "platform/com/unique_fd.h"
#include "platform/com/wire_format.h"
#include "tests/platform/com/remote/remote_fixture.h"
#include "tests/platform/com/remote/test_model.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace quenlow::testserver {
namespace {

using com::UniqueFd;
using com::Variant;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A running test server with input limits of its own, a client of it
// through the runtime, and raw connections to it that send what they like.
class InputLimitsTest : public RemoteFixture {
protected:
    void start(std::vector<std::string> options) {
        pid_ = startRunningServer(std::move(options));
        ASSERT_NO_FATAL_FAILURE(findRunningServer(server_, entry_));
    }
    void TearDown() override {
        server_ = nullptr;
        RemoteFixture::TearDown();
    }

    UniqueFd connectRaw() const {
        UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", entry_.c_str());
        EXPECT_EQ(::connect(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        return socket;
    }

    // The server's resident memory in KiB, from its status.
    long residentKiB() const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0)
                return std::stol(line.substr(6));
        return -1;
    }

    void expectServing() { EXPECT_EQ(get(server_.get(), member::Name), Variant(u"Quenlow")); }

    int pid_ = 0;
    com::ComPtr<com::IDispatch> server_;
    std::filesystem::path entry_;
};

std::string header(std::uint32_t length, std::uint16_t kind) {
    std::string bytes(com::wire::HEADER_BYTES, '\0');
    std::uint16_t version = com::wire::VERSION;
    std::uint32_t call = 1;
    std::memcpy(bytes.data(), &length, 4);
    std::memcpy(bytes.data() + 4, &version, 2);
    std::memcpy(bytes.data() + 6, &kind, 2);
    std::memcpy(bytes.data() + 8, &call, 4);
    return bytes;
}

constexpr std::uint16_t INVOKE = 7;
constexpr std::uint16_t BOOTSTRAP = 1;

// The request for the running object, which the server answers.
std::string bootstrapFrame() {
    std::string body(reinterpret_cast<const char*>(&TEST_CLSID.data1), 4);
    body.append(reinterpret_cast<const char*>(&TEST_CLSID.data2), 2);
    body.append(reinterpret_cast<const char*>(&TEST_CLSID.data3), 2);
    body.append(reinterpret_cast<const char*>(TEST_CLSID.data4.data()), 8);
    return header(static_cast<std::uint32_t>(body.size()), BOOTSTRAP) + body;
}

// What the server did with a raw connection so far: it is open, it has
// answered, or it has closed it.
enum class Heard { Nothing, Answer, Closed };

Heard hear(int socket) {
    char buffer[4096];
    ssize_t count = ::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
    if (count > 0)
        return Heard::Answer;
    if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
        return Heard::Closed;
    return Heard::Nothing;
}

// Writes what the socket takes now; false once the peer has closed it.
bool sendSome(int socket, const std::string& bytes, std::size_t& sent) {
    while (sent < bytes.size()) {
        ssize_t count = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count > 0)
            sent += static_cast<std::size_t>(count);
        else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        else if (count < 0 && errno == EINTR)
            continue;
        else
            return false;
    }
    return true;
}

TEST_F(InputLimitsTest, FramesBegunTogetherHoldNoMoreThanTheBudgetAndOthersAreStillServed) {
    constexpr std::size_t BUDGET = 16u << 20;
    constexpr std::size_t EACH = 8u << 20; // sent of each frame, of the 60 MiB its header announces
    constexpr int PEERS = 8;
    start({"--input-budget=" + std::to_string(BUDGET)});
    long before = residentKiB();
    ASSERT_GT(before, 0);

    std::string part = header(60u << 20, INVOKE) + std::string(EACH, '\x01');
    std::vector<UniqueFd> peers;
    std::vector<std::size_t> sent(PEERS, 0);
    std::vector<bool> closed(PEERS, false);
    for (int i = 0; i < PEERS; ++i)
        peers.push_back(connectRaw());
    auto until = Clock::now() + 20s;
    for (bool busy = true; busy && Clock::now() < until;) {
        busy = false;
        for (int i = 0; i < PEERS; ++i) {
            if (closed[i] || sent[i] == part.size())
                continue;
            closed[i] = !sendSome(peers[i].get(), part, sent[i]);
            busy = busy || (!closed[i] && sent[i] < part.size());
        }
        std::this_thread::sleep_for(1ms);
    }
    // Until every byte sent has been read by the server, or refused with its connection.
    auto settled = [&] {
        int refused = 0;
        for (int i = 0; i < PEERS; ++i) {
            closed[i] = closed[i] || hear(peers[i].get()) == Heard::Closed;
            int unread = 0;
            if (!closed[i] && (::ioctl(peers[i].get(), SIOCOUTQ, &unread) != 0 || unread > 0))
                return -1;
            refused += closed[i];
        }
        return refused;
    };
    int refused = -1;
    while ((refused = settled()) < 0 && Clock::now() < until)
        std::this_thread::sleep_for(10ms);
    expectServing();
    EXPECT_GE(refused, PEERS - static_cast<int>(BUDGET / EACH)) << "of " << PEERS;
    EXPECT_LT(refused, PEERS) << "the budget lets a large frame through";
#if !defined(__SANITIZE_ADDRESS__) // whose allocator keeps what is freed, resident, for a while
    long grown = residentKiB() - before;
    EXPECT_LT(grown, static_cast<long>((BUDGET + (8u << 20)) >> 10))
        << "KiB resident beyond the start; " << PEERS << " peers sent " << (PEERS * EACH >> 20) << " MiB";
#endif

    // Their frames let go with their connections: a frame of most of the
    // budget is taken again.
    for (auto& peer : peers) {
        ::shutdown(peer.get(), SHUT_WR);
        pollfd entry{peer.get(), POLLIN, 0};
        while (::poll(&entry, 1, 5000) == 1 && hear(peer.get()) != Heard::Closed) {
        }
    }
    std::u16string text(6u << 20, u'q');
    EXPECT_EQ(call(server_.get(), member::Echo, {Variant(text)}), Variant(text));
}

TEST_F(InputLimitsTest, AFrameNotWholeByItsDeadlineClosesItsConnectionOnly) {
    constexpr auto DEADLINE = 500ms;
    start({"--frame-deadline-ms=" + std::to_string(DEADLINE.count())});
    struct Case {
        const char* label;
        std::string first;    // sent at once
        std::string trickled; // then a byte every 100 ms
    } cases[] = {
        {"part of a header", header(100, INVOKE).substr(0, 5), ""},
        {"a header alone", header(1000, INVOKE), ""},
        {"half a body", header(1000, INVOKE) + std::string(500, '\0'), ""},
        {"a body that keeps coming, too slowly", header(100, INVOKE), std::string(100, '\0')},
    };
    std::vector<UniqueFd> stalled;
    std::vector<std::size_t> trickled(std::size(cases), 0);
    std::vector<std::optional<Clock::duration>> closedAfter(std::size(cases));
    auto began = Clock::now();
    for (const auto& row : cases) {
        stalled.push_back(connectRaw());
        std::size_t sent = 0;
        ASSERT_TRUE(sendSome(stalled.back().get(), row.first, sent));
        ASSERT_EQ(sent, row.first.size());
    }
    // A frame sent in two parts within the deadline is served, and its
    // connection outlives the deadline once the frame is whole.
    UniqueFd prompt = connectRaw();
    std::string bootstrap = bootstrapFrame();
    std::size_t promptSent = 0;
    ASSERT_TRUE(sendSome(prompt.get(), bootstrap.substr(0, 20), promptSent));
    std::this_thread::sleep_for(100ms);
    std::string rest = bootstrap.substr(20);
    std::size_t restSent = 0;
    ASSERT_TRUE(sendSome(prompt.get(), rest, restSent));

    auto lastTrickle = Clock::now();
    while (Clock::now() - began < 10s) {
        bool open = false;
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            if (closedAfter[i])
                continue;
            if (hear(stalled[i].get()) == Heard::Closed)
                closedAfter[i] = Clock::now() - began;
            else
                open = true;
        }
        if (!open)
            break;
        if (Clock::now() - lastTrickle >= 100ms) {
            lastTrickle = Clock::now();
            for (std::size_t i = 0; i < std::size(cases); ++i)
                if (!closedAfter[i] && trickled[i] < cases[i].trickled.size()) {
                    ssize_t count = ::send(stalled[i].get(), "", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                    trickled[i] += count == 1;
                }
        }
        // The server's other client is served meanwhile.
        expectServing();
        std::this_thread::sleep_for(20ms);
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].label);
        ASSERT_TRUE(closedAfter[i]) << "still open after 10 s";
        EXPECT_GE(*closedAfter[i], DEADLINE - 20ms);
    }
    pollfd entry{prompt.get(), POLLIN, 0};
    ASSERT_EQ(::poll(&entry, 1, 5000), 1);
    EXPECT_EQ(hear(prompt.get()), Heard::Answer);
    std::this_thread::sleep_for(DEADLINE + 200ms);
    EXPECT_EQ(hear(prompt.get()), Heard::Nothing) << "closed while it had no frame arriving";
    expectServing();
}

// The room a large answer took stays for the next large one, so that large
// frames in a row are not each given new pages, up to a bound; the first
// smaller frame lets it go.
TEST_F(InputLimitsTest, LargeAnswersInARowKeepTheirRoomUntilASmallerOne) {
    const com::ComPtr<com::IDispatch> server = createServer();
    ASSERT_TRUE(server);
    com::remote::Endpoint& endpoint = com::remote::Endpoint::current();
    const Variant large(std::u16string(std::size_t{1} << 20, u'x')); // 2 MiB on the wire
    const Variant huge(std::u16string(std::size_t{10} << 20, u'x')); // 20 MiB
    const Variant small(u"small");
    EXPECT_EQ(call(server.get(), member::Echo, {large}), large);
    EXPECT_GT(endpoint.inputHeld(), 0u) << "the room of a large answer was let go at once";
    EXPECT_EQ(call(server.get(), member::Echo, {large}), large);
    EXPECT_EQ(call(server.get(), member::Echo, {small}), small);
    EXPECT_EQ(endpoint.inputHeld(), 0u) << "a smaller answer did not let the room go";
    EXPECT_EQ(call(server.get(), member::Echo, {huge}), huge);
    EXPECT_EQ(endpoint.inputHeld(), 0u) << "the room of an answer past the bound was kept";
}

} // namespace
} // namespace quenlow::testserver
