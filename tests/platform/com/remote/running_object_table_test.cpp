#include "platform/com/activation.h"
#include "platform/com/running_object_table.h"
#include "platform/com/runtime_folder.h"
#include "platform/com/socket.h"
#include "tests/platform/com/remote/remote_fixture.h"
#include "tests/platform/com/remote/test_model.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quenlow::testserver {
namespace {

using RunningObjectTableTest = RemoteFixture;

int entriesOnDisk(const std::filesystem::path& runtime) {
    int count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(runtime / "quenlow-com", error))
        count += entry.path().filename().string().rfind(com::formatGuid(TEST_CLSID), 0) == 0;
    return count;
}

int runningPid() {
    com::ComPtr<com::IUnknown> running;
    com::HRESULT hr = com::GetActiveObject(TEST_CLSID, running.put());
    EXPECT_EQ(hr, com::S_OK) << com::systemMessage(hr);
    if (com::failed(hr))
        return 0;
    auto object = running.query<com::IDispatch>();
    return object ? get(object.get(), member::Pid).i4() : 0;
}

TEST_F(RunningObjectTableTest, NothingRunningIsUnavailable) {
    com::ComPtr<com::IUnknown> running;
    com::HRESULT hr = com::GetActiveObject(TEST_CLSID, running.put());
    EXPECT_EQ(hr, com::MK_E_UNAVAILABLE);
    EXPECT_EQ(com::systemMessage(hr), "Operation unavailable");
    EXPECT_FALSE(running);
}

TEST_F(RunningObjectTableTest, FindsTheRunningObjectOfAnotherProcess) {
    int pid = startRunningServer();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(runningPid(), pid);
    EXPECT_EQ(entriesOnDisk(runtime_), 1);
}

TEST_F(RunningObjectTableTest, AnObjectOfThisProcessIsFoundAsItself) {
    auto object = com::makeObject<TestObject>();
    std::uint32_t cookie = 0;
    ASSERT_EQ(com::RegisterActiveObject(static_cast<com::IDispatch*>(object.get()), TEST_CLSID, &cookie),
              com::S_OK);
    com::ComPtr<com::IUnknown> running;
    ASSERT_EQ(com::GetActiveObject(TEST_CLSID, running.put()), com::S_OK);
    EXPECT_EQ(running.get(), static_cast<com::IUnknown*>(static_cast<com::IDispatch*>(object.get())));
    EXPECT_EQ(com::RevokeActiveObject(cookie), com::S_OK);
    EXPECT_EQ(com::RevokeActiveObject(cookie), com::E_INVALIDARG);
    EXPECT_EQ(com::GetActiveObject(TEST_CLSID, running.put()), com::MK_E_UNAVAILABLE);
    EXPECT_EQ(entriesOnDisk(runtime_), 0);
}

TEST_F(RunningObjectTableTest, AStaleEntryOfAKilledServerIsRemovedAndSkipped) {
    int pid = startRunningServer();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    ::waitpid(pid, nullptr, 0);
    EXPECT_EQ(entriesOnDisk(runtime_), 1);
    com::ComPtr<com::IUnknown> running;
    EXPECT_EQ(com::GetActiveObject(TEST_CLSID, running.put()), com::MK_E_UNAVAILABLE);
    EXPECT_EQ(entriesOnDisk(runtime_), 0);
}

TEST_F(RunningObjectTableTest, TheEarliestLiveRegistrationWins) {
    int first = startRunningServer();
    int second = startRunningServer();
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_EQ(entriesOnDisk(runtime_), 2);
    EXPECT_EQ(runningPid(), first);
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
    EXPECT_EQ(runningPid(), second);
}

TEST_F(RunningObjectTableTest, RevokingRemovesOnlyThatRegistrationAndExitRemovesTheRest) {
    int pid = startRunningServer();
    com::ComPtr<com::IUnknown> running;
    ASSERT_EQ(com::GetActiveObject(TEST_CLSID, running.put()), com::S_OK);
    auto object = running.query<com::IDispatch>();
    com::Variant cookie = call(object.get(), member::Register);
    call(object.get(), member::Register);
    EXPECT_EQ(entriesOnDisk(runtime_), 3);
    call(object.get(), member::Revoke, {cookie});
    EXPECT_EQ(entriesOnDisk(runtime_), 2);
    EXPECT_EQ(runningPid(), pid);

    call(object.get(), member::Exit, {com::Variant(0)});
    EXPECT_TRUE(waitForExit(pid, 10000));
    EXPECT_EQ(entriesOnDisk(runtime_), 0);
}

TEST_F(RunningObjectTableTest, AServerThatDoesNotAnswerIsPassedOver) {
    // Registered first, listening, but never answering.
    std::filesystem::path folder;
    ASSERT_EQ(com::runtimeFolder(&folder), com::S_OK);
    com::UniqueFd hung;
    ASSERT_EQ(com::remote::listenAt(folder / (com::formatGuid(TEST_CLSID) + ".1.1"), &hung), com::S_OK);
    int pid = startRunningServer();
    com::setActivationTimeout(std::chrono::milliseconds(200));
    EXPECT_EQ(runningPid(), pid);
    com::setActivationTimeout(std::chrono::seconds(30));
}

TEST_F(RunningObjectTableTest, AFolderOthersMayEnterIsRefused) {
    std::filesystem::create_directory(runtime_ / "quenlow-com");
    std::filesystem::permissions(runtime_ / "quenlow-com", std::filesystem::perms::owner_all |
                                                               std::filesystem::perms::group_read |
                                                               std::filesystem::perms::group_exec);
    auto object = com::makeObject<TestObject>();
    std::uint32_t cookie = 0;
    EXPECT_EQ(com::RegisterActiveObject(static_cast<com::IDispatch*>(object.get()), TEST_CLSID, &cookie),
              com::E_ACCESSDENIED);
    com::ComPtr<com::IUnknown> running;
    EXPECT_EQ(com::GetActiveObject(TEST_CLSID, running.put()), com::E_ACCESSDENIED);
}

} // namespace
} // namespace quenlow::testserver
