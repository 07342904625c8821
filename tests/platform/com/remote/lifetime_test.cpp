#include "platform/com/connection_point.h"
#include "platform/com/endpoint.h"
#include "platform/com/running_object_table.h"
#include "platform/com/safe_array.h"
#include "platform/com/unique_fd.h"
#include "tests/platform/com/remote/remote_fixture.h"
#include "tests/platform/com/remote/test_model.h"
#include "tests/support/wait.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace quenlow::testserver {
namespace {

using com::Variant;
using Clock = std::chrono::steady_clock;

using LifetimeTest = RemoteFixture;

// Polls the server's count of live objects until it is `expected` or a
// deadline passes; the server frees a dead client's objects as soon as it
// sees the connection end, which may be just after it answers a call.
std::int32_t liveCountReaching(com::IDispatch* server, std::int32_t expected) {
    std::int32_t count = 0;
    testsupport::waitFor(
        [&] {
            count = get(server, member::LiveObjects).i4();
            return count == expected;
        },
        10000);
    return count;
}

TEST_F(LifetimeTest, TenThousandChildrenReleasedLeaveTheCountWhereItStarted) {
    auto server = createServer();
    ASSERT_TRUE(server);
    std::int32_t before = get(server.get(), member::LiveObjects).i4();
    {
        std::vector<Variant> children;
        children.reserve(10000);
        for (int i = 0; i < 10000; ++i)
            children.push_back(call(server.get(), member::Child));
        EXPECT_EQ(get(server.get(), member::LiveObjects).i4(), before + 10000);
        // The same object handed out again is one more reference, not one more object.
        call(server.get(), member::Hold, {children.front()});
        Variant again = get(server.get(), member::Held);
        call(server.get(), member::Hold, {Variant()});
    }
    // Releases are one-way frames, and they come before the next call.
    EXPECT_EQ(get(server.get(), member::LiveObjects).i4(), before);
}

// The server's count of live objects as another client sees it: asked on a
// connection of a thread of its own, so that asking sends nothing on this
// thread's connection.
std::int32_t liveCountSeenByAnotherClient() {
    std::int32_t count = -1;
    std::thread other([&] {
        com::ComPtr<com::IUnknown> running;
        if (com::GetActiveObject(TEST_CLSID, running.put()) == com::S_OK)
            count = get(running.query<com::IDispatch>().get(), member::LiveObjects).i4();
    });
    other.join();
    return count;
}

// A client's releases wait for what it sends next, or for its next wait,
// and go ahead of it; a call that cannot be sent leaves them waiting.
TEST_F(LifetimeTest, AReleaseGoesAheadOfTheClientsNextFrameOrItsNextWait) {
    startRunningServer();
    com::ComPtr<com::IUnknown> running;
    ASSERT_EQ(com::GetActiveObject(TEST_CLSID, running.put()), com::S_OK);
    auto server = running.query<com::IDispatch>();
    const std::int32_t before = get(server.get(), member::LiveObjects).i4();

    Variant child = call(server.get(), member::Child);
    ASSERT_EQ(liveCountSeenByAnotherClient(), before + 1);
    child.clear();
    EXPECT_EQ(liveCountSeenByAnotherClient(), before + 1);
    // The thread waits for whatever comes: the release goes first.
    com::remote::Endpoint::current().serveReady(0);
    EXPECT_TRUE(testsupport::waitFor([&] { return liveCountSeenByAnotherClient() == before; }, 10000));

    child = call(server.get(), member::Child);
    child.clear();
    Variant inner(1);
    com::SafeArray refusedArray({{0, 1}});
    refusedArray.elements()[0] = Variant::byRef(&inner);
    EXPECT_EQ(invoke(server.get(), member::Hold, com::DISPATCH_METHOD, {Variant(std::move(refusedArray))}),
              com::DISP_E_BADVARTYPE);
    EXPECT_EQ(liveCountSeenByAnotherClient(), before + 1);
    // Read in the same turn as the call after it.
    EXPECT_EQ(get(server.get(), member::LiveObjects).i4(), before);

    // Many releases in a row do not all wait: a few hundred at most are
    // held at any time.
    std::vector<Variant> children;
    for (int i = 0; i < 2000; ++i)
        children.push_back(call(server.get(), member::Child));
    children.clear();
    std::int32_t held = 0;
    EXPECT_TRUE(testsupport::waitFor(
        [&] {
            held = liveCountSeenByAnotherClient() - before;
            return held <= 500;
        },
        10000))
        << held << " children still held";
    EXPECT_GT(held, 0);
}

TEST_F(LifetimeTest, AClientKilledMidSessionLeavesNothingHeld) {
    startRunningServer();
    com::ComPtr<com::IUnknown> running;
    ASSERT_EQ(com::GetActiveObject(TEST_CLSID, running.put()), com::S_OK);
    auto server = running.query<com::IDispatch>();
    std::int32_t before = get(server.get(), member::LiveObjects).i4();

    // Another client takes 10,000 children and is killed while it holds them.
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    com::UniqueFd readEnd(pipe[0]), writeEnd(pipe[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDOUT_FILENO);
    std::string path = QUENLOW_TEST_SERVER, mode = "--hold-children", count = "10000";
    char* arguments[] = {path.data(), mode.data(), count.data(), nullptr};
    pid_t client = 0;
    ASSERT_EQ(::posix_spawn(&client, path.c_str(), &actions, nullptr, arguments, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    writeEnd.reset();
    char line[32] = {};
    pollfd entry{readEnd.get(), POLLIN, 0};
    ASSERT_GT(::poll(&entry, 1, 60000), 0);
    ASSERT_GT(::read(readEnd.get(), line, sizeof line - 1), 0);
    EXPECT_STREQ(line, "held 10000\n");
    EXPECT_EQ(get(server.get(), member::LiveObjects).i4(), before + 10000);

    ::kill(client, SIGKILL);
    ::waitpid(client, nullptr, 0);
    EXPECT_EQ(liveCountReaching(server.get(), before), before);
}

TEST_F(LifetimeTest, AServerKilledMidSessionFailsTheNextCallAtOnce) {
    auto server = createServer();
    ASSERT_TRUE(server);
    Variant child = call(server.get(), member::Child);
    AdvisedSink advised = adviseSink(server.get());
    ASSERT_TRUE(advised.point);

    int pid = get(server.get(), member::Pid).i4();
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    ASSERT_TRUE(waitForExit(pid, 5000));

    auto started = Clock::now();
    Variant result;
    com::HRESULT hr = invoke(server.get(), member::Name, com::DISPATCH_PROPERTYGET, {}, &result);
    EXPECT_EQ(hr, com::RPC_S_SERVER_UNAVAILABLE);
    EXPECT_EQ(com::systemMessage(hr), "The RPC server is unavailable");
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(1));
    // Every later call and every other proxy of that server fails the same way.
    EXPECT_EQ(invoke(child.dispatch(), member::Name, com::DISPATCH_PROPERTYGET, {}, &result),
              com::RPC_S_SERVER_UNAVAILABLE);
    com::ComPtr<com::IUnknown> typed;
    EXPECT_EQ(server->QueryInterface(TEST_OBJECT_IID, typed.putVoid()), com::RPC_S_SERVER_UNAVAILABLE);
    // Ending the subscription fails without waiting, and releases never fail.
    started = Clock::now();
    EXPECT_NE(advised.point->Unadvise(advised.cookie), com::S_OK);
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(1));
    advised.point = nullptr;
    child.clear();
    server = nullptr;
}

TEST_F(LifetimeTest, AServerThatCrashesDuringACallEndsTheWait) {
    auto server = createServer();
    ASSERT_TRUE(server);
    Variant result;
    EXPECT_EQ(invoke(server.get(), member::Crash, com::DISPATCH_METHOD, {}, &result),
              com::RPC_S_SERVER_UNAVAILABLE);
}

TEST_F(LifetimeTest, AServerTheClientLetsGoOfEndsByItself) {
    auto server = createServer();
    ASSERT_TRUE(server);
    int pid = servers_.back();
    Variant child = call(server.get(), member::Child);
    server = nullptr;
    EXPECT_FALSE(waitForExit(pid, 100)) << "a child is still held";
    child.clear();
    EXPECT_TRUE(waitForExit(pid, 10000));
}

TEST_F(LifetimeTest, AServerToldToExitAnswersFirst) {
    auto server = createServer();
    ASSERT_TRUE(server);
    int pid = servers_.back();
    Variant result;
    EXPECT_EQ(invoke(server.get(), member::Exit, com::DISPATCH_METHOD, {Variant(0)}, &result), com::S_OK);
    EXPECT_TRUE(waitForExit(pid, 10000));
    EXPECT_EQ(invoke(server.get(), member::Name, com::DISPATCH_PROPERTYGET, {}, &result),
              com::RPC_S_SERVER_UNAVAILABLE);
}

} // namespace
} // namespace quenlow::testserver
