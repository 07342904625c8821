// Serving once the endpoint's descriptor has been seen readable: the
// connection served last is read first, and nothing else waits long
// behind it.
#include "platform/com/connection.h"
#include "platform/com/endpoint.h"
#include "platform/com/frame_codec.h"
#include "platform/com/unique_fd.h"

#include <gtest/gtest.h>
#include <memory>
#include <sys/socket.h>
#include <thread>

namespace {

using namespace com;
using namespace com::remote;

class NoObjects final : public wire::ObjectMarshaler {
public:
    wire::ObjectRef exportObject(IUnknown*) override { throw wire::FrameError("no objects here"); }
    void abandonExport(const wire::ObjectRef&) override {}
    Variant importObject(const wire::ObjectRef&, VarType) override {
        throw wire::FrameError("no objects here");
    }
};

// A client's end of a socket pair whose other end the thread's endpoint
// serves. It asks for a root object that no one serves, which is answered
// all the same.
class RawClient {
public:
    explicit RawClient(Endpoint& endpoint) {
        int ends[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends), 0);
        socket_.reset(ends[0]);
        Connection::open(endpoint, UniqueFd(ends[1]), Role::Server,
                         [](const Guid&, ComPtr<IUnknown>&) { return CLASS_E_CLASSNOTAVAILABLE; });
    }

    void ask() {
        NoObjects none;
        const wire::Bytes frame = wire::encodeFrame(wire::Bootstrap{}, ++calls_, none);
        ASSERT_EQ(::send(socket_.get(), frame.data(), frame.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(frame.size()));
    }
    // Whether an answer has come since this was last asked.
    bool answered() {
        char bytes[4096];
        bool any = false;
        while (::recv(socket_.get(), bytes, sizeof bytes, MSG_DONTWAIT) > 0)
            any = true;
        return any;
    }

private:
    UniqueFd socket_;
    std::uint32_t calls_ = 0;
};

TEST(SignalledServingTest, TheLastServedPeerIsReadFirstButAnotherIsServedWithinAFewTurns) {
    // On a thread of its own, so that its endpoint and connections end with it.
    std::thread([] {
        Endpoint& endpoint = Endpoint::current();
        RawClient busy(endpoint);
        RawClient other(endpoint);

        busy.ask();
        ASSERT_EQ(endpoint.serveSignalled(), 1);
        ASSERT_TRUE(busy.answered());

        // The busy peer has a new request at every turn; the other one has
        // been waiting from the first.
        other.ask();
        int turns = 0;
        for (; turns < 100 && !other.answered(); ++turns) {
            busy.ask();
            ASSERT_GE(endpoint.serveSignalled(), 1);
            ASSERT_TRUE(busy.answered()) << "turn " << turns;
        }
        EXPECT_GT(turns, 1) << "the last served peer is read first";
        EXPECT_LE(turns, 10) << "the other peer waited " << turns << " turns";

        // With nothing from the last served peer, the descriptor is asked
        // at once.
        busy.ask();
        ASSERT_GE(endpoint.serveSignalled(), 1);
        ASSERT_TRUE(busy.answered());
        other.ask();
        EXPECT_EQ(endpoint.serveSignalled(), 1);
        EXPECT_TRUE(other.answered());
    }).join();
}

} // namespace
