#pragma once

#include "platform/com/connection_point.h"
#include "platform/com/dispatch.h"
#include "tests/platform/com/remote/test_model.h"
#include "tests/support/private_runtime.h"
#include "tests/support/processes.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace quenlow::testserver {

// Gives each test a runtime folder and a class registry of its own, with
// the test server registered in it, and ends every server it started.
class RemoteFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new test server through activation; its process is ended at teardown.
    com::ComPtr<com::IDispatch> createServer();
    // A test server started by hand that registers a running object, with
    // the test server's `options`; its pid.
    int startRunningServer(std::vector<std::string> options = {});
    // The running object of the one test server started by hand, found
    // through the running-object table, and its registration's socket.
    void findRunningServer(com::ComPtr<com::IDispatch>& server, std::filesystem::path& entry);
    // Remembers a server process to end at teardown.
    void ownServer(int pid) { servers_.push_back(pid); }
    // Waits (a bounded time) for a process this test started to end.
    static bool waitForExit(int pid, int milliseconds) { return testsupport::waitForExit(pid, milliseconds); }

    std::optional<testsupport::PrivateRuntime> privateRuntime_;
    std::filesystem::path folder_;
    std::filesystem::path runtime_;
    std::filesystem::path registry_;
    std::vector<int> servers_;
};

// The line /proc/<pid>/stat holds, or "" once the process is gone (it may
// go while it is read).
std::string processStatus(int pid);
// The parent of a process, read from processStatus; 0 when it is gone.
int parentOf(int pid);

// A sink of the test's own, advised on the event connection point of a
// server; `point` is null (and the test has failed) when it could not be.
struct AdvisedSink {
    com::ComPtr<com::IConnectionPoint> point;
    com::ComPtr<TestSink> sink = com::makeObject<TestSink>();
    std::uint32_t cookie = 0;
};
AdvisedSink adviseSink(com::IDispatch* server);

// Calls `member` with arguments in the order a caller writes them.
com::HRESULT invoke(com::IDispatch* object, com::DispId member, std::uint16_t flags,
                    std::vector<com::Variant> arguments, com::Variant* result = nullptr,
                    com::ExcepInfo* exception = nullptr);
// A method-or-get call that must succeed.
com::Variant call(com::IDispatch* object, com::DispId member, std::vector<com::Variant> arguments = {});
com::Variant get(com::IDispatch* object, com::DispId member);
com::HRESULT put(com::IDispatch* object, com::DispId member, com::Variant value);

} // namespace quenlow::testserver
