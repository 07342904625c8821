#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/member_table.h"
#include "platform/com/variant.h"
#include "tests/support/private_runtime.h"
#include "tests/support/processes.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace excelprogramtest {

// Gives each test a runtime folder and a class registry of its own, with
// quenlow-excel registered in it as "Excel.Application.10", and ends every
// Excel process it saw.
class ExcelProcessTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new Excel through activation; its process is ended at teardown.
    com::ComPtr<com::IDispatch> newExcel();
    // The Excel running now under Excel's class, found in the
    // running-object table; null when there is none.
    com::ComPtr<com::IDispatch> runningExcel();
    // The processes registered in the running-object table under Excel's
    // class now (each is remembered, to be ended at teardown).
    std::set<int> registeredPids();
    // Waits (a bounded time) for a process to end.
    static bool waitForExit(int pid, int milliseconds) { return testsupport::waitForExit(pid, milliseconds); }
    static bool isRunning(int pid) { return testsupport::isRunning(pid); }
    // The sockets a process holds open; a server closes its end of a
    // connection once it has dealt with the peer's going.
    static int socketCount(int pid) { return testsupport::socketCount(pid); }
    // Waits (a bounded time) until the process holds fewer than `than`
    // sockets, or has ended.
    static bool waitForFewerSockets(int pid, int than, int milliseconds);

    std::optional<testsupport::PrivateRuntime> privateRuntime_;
    std::filesystem::path folder_;
    std::filesystem::path runtime_;
    std::filesystem::path registry_;
    std::set<int> servers_;
    bool apartment_ = false;
};

namespace xl {
// Calls on Excel's objects by member id from the object library, failures
// as automation::Error.
com::Variant get(const com::Variant& object, const com::InterfaceInfo& info, std::string_view member,
                 std::initializer_list<com::Variant> arguments = {});
com::Variant method(const com::Variant& object, const com::InterfaceInfo& info, std::string_view member,
                    std::initializer_list<com::Variant> arguments = {});
} // namespace xl

} // namespace excelprogramtest
