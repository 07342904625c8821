// How a call that waits for its answer meets the apartment's message pump:
// a pump may end a call that waits too long, never the start of a server,
// and an answer that comes after its call was given up is dropped.

#include "platform/com/activation.h"
#include "platform/com/apartment.h"
#include "platform/com/connection_point.h"
#include "platform/com/running_object_table.h"
#include "tests/platform/com/remote/remote_fixture.h"
#include "tests/platform/com/remote/test_model.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <poll.h>
#include <thread>
#include <vector>

namespace quenlow::testserver {
namespace {

using com::Variant;
using Clock = std::chrono::steady_clock;

// Gives up a cancellable call once it has waited `patience`, and remembers
// what it was told of each wait.
class GivingUpPump {
public:
    explicit GivingUpPump(std::chrono::milliseconds patience) {
        com::setMessagePump([this, patience](com::WaitingCall& call) {
            seen.push_back(call);
            if (call.cancellable && Clock::now() - call.since >= patience)
                return com::RPC_E_CALL_CANCELED;
            pollfd entry{call.descriptor, POLLIN, 0};
            ::poll(&entry, 1, call.cancellable ? 20 : -1);
            return com::S_OK;
        });
    }
    ~GivingUpPump() { com::setMessagePump({}); }
    std::vector<com::WaitingCall> seen;
};

std::int32_t liveObjectsReaching(com::IDispatch* server, std::int32_t expected) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    std::int32_t live = get(server, member::LiveObjects).i4();
    while (live != expected && Clock::now() < deadline)
        live = get(server, member::LiveObjects).i4();
    return live;
}

using WaitingCallTest = RemoteFixture;

TEST_F(WaitingCallTest, APumpGivesUpACallToAStoppedServerAndItsLateAnswerIsDropped) {
    com::ComPtr<com::IDispatch> server = createServer();
    ASSERT_TRUE(server);
    const int pid = get(server.get(), member::Pid).i4();
    const std::int32_t liveBefore = get(server.get(), member::LiveObjects).i4();

    Variant child;
    com::HRESULT hr;
    Clock::duration waited;
    {
        GivingUpPump pump(std::chrono::milliseconds(300));
        ASSERT_EQ(::kill(pid, SIGSTOP), 0);
        const auto start = Clock::now();
        hr = invoke(server.get(), member::Child, com::DISPATCH_METHOD, {}, &child);
        waited = Clock::now() - start;
        ::kill(pid, SIGCONT);
        ASSERT_FALSE(pump.seen.empty());
        EXPECT_EQ(pump.seen.back().serverPid, pid);
        EXPECT_TRUE(pump.seen.back().cancellable);
    }
    EXPECT_EQ(hr, com::RPC_E_CALL_CANCELED);
    EXPECT_TRUE(child.isEmpty());
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    EXPECT_LT(waited, std::chrono::seconds(10));

    // The connection goes on; the child the late answer held is let go of.
    EXPECT_EQ(get(server.get(), member::Name), Variant(u"Quenlow"));
    EXPECT_EQ(liveObjectsReaching(server.get(), liveBefore), liveBefore);
}

TEST_F(WaitingCallTest, StartingAServerIsNotThePumpsToEnd) {
    GivingUpPump pump(std::chrono::milliseconds(0));
    // The start and the object's creation wait without being cancellable...
    com::ComPtr<com::IDispatch> object;
    ASSERT_EQ(com::CoCreateInstance(TEST_CLSID, nullptr, com::CLSCTX_LOCAL_SERVER, com::IDispatch::iid,
                                    object.putVoid()),
              com::S_OK);
    ASSERT_FALSE(pump.seen.empty());
    for (const com::WaitingCall& wait : pump.seen)
        EXPECT_FALSE(wait.cancellable);
    // ...while an ordinary call is.
    Variant result;
    EXPECT_EQ(invoke(object.get(), member::Pid, com::DISPATCH_PROPERTYGET, {}, &result),
              com::RPC_E_CALL_CANCELED);
    com::setMessagePump({});
    ownServer(get(object.get(), member::Pid).i4());
}

// A call waits on its own server's answer and serves everything else the
// thread is connected to meanwhile: here an event another server sends in
// the middle of the call.
TEST_F(WaitingCallTest, ACallServesWhatAnotherServerSendsWhileItWaits) {
    startRunningServer();
    com::ComPtr<com::IUnknown> running;
    ASSERT_EQ(com::GetActiveObject(TEST_CLSID, running.put()), com::S_OK);
    AdvisedSink advised = adviseSink(running.query<com::IDispatch>().get());
    ASSERT_TRUE(advised.point);
    auto sleeping = createServer();
    ASSERT_TRUE(sleeping);

    // Another client has the notifying server fire once this thread's call
    // to the other server has begun.
    std::thread other([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        com::ComPtr<com::IUnknown> found;
        if (com::GetActiveObject(TEST_CLSID, found.put()) == com::S_OK)
            call(found.query<com::IDispatch>().get(), member::Fire, {Variant(7)});
    });
    call(sleeping.get(), member::Sleep, {Variant(1500)});
    const std::size_t seenDuringTheCall = advised.sink->notifications().size();
    other.join();
    EXPECT_EQ(seenDuringTheCall, 1u);
    EXPECT_EQ(advised.point->Unadvise(advised.cookie), com::S_OK);
}

} // namespace
} // namespace quenlow::testserver
