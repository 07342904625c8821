/*
 * Runs tests against real Excel server processes in a private COM runtime and kills those
 * processes afterwards. SetUp makes the runtime and registers Excel's class in it before the
 * apartment opens; a test then reaches Excel by activation or through the running-object table.
 * Each scan of that table adds the live process ids it finds to servers_, and teardown scans once
 * more before it kills what the set holds. The xl calls look a member name up in an interface
 * description and pass its id to the typed automation calls.
 */
#include "excel_process_fixture.h"

#include "automation/typed_call.h"
#include "platform/com/activation.h"
#include "platform/com/apartment.h"
#include "platform/com/registry.h"
#include "platform/com/running_object_table.h"
#include "platform/typelib/excel_library.h"
#include "tests/support/wait.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace excelprogramtest {

void ExcelProcessTest::SetUp() {
    privateRuntime_.emplace("/tmp/quenlow-excel-program-XXXXXX");
    folder_ = privateRuntime_->folder();
    runtime_ = privateRuntime_->runtime();
    registry_ = privateRuntime_->registry();
    // A failed registration returns from SetUp here, so apartment_ stays false and TearDown leaves
    // out CoUninitialize.
    ASSERT_EQ(com::registerLocalServer(u"Excel.Application.10", typelib::excel::applicationClass,
                                       QUENLOW_EXCEL_PROGRAM),
              com::S_OK);
    apartment_ = com::succeeded(com::CoInitialize());
}

void ExcelProcessTest::TearDown() {
    // This last scan catches servers that a client process started, and it must run while the
    // runtime folder still exists.
    registeredPids();
    for (int pid : servers_) {
        if (isRunning(pid))
            ::kill(pid, SIGKILL);
        // An interrupted wait is repeated. For a process that is not the test's child, waitpid
        // fails with ECHILD and the loop ends.
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (apartment_)
        com::CoUninitialize();
    privateRuntime_.reset();
}

std::set<int> ExcelProcessTest::registeredPids() {
    // Entries are named by class, process and cookie: "{CLSID}.pid.cookie".
    const std::string prefix = com::formatGuid(typelib::excel::applicationClass) + ".";
    std::set<int> pids;
    std::error_code error;
    // With the error code, a folder that does not exist yet gives an empty set instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(runtime_ / "quenlow-com", error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0)
            continue;
        // atoi stops at the next dot, so "{CLSID}.4711.2" gives 4711; a name without digits there
        // gives 0 and is passed over.
        const int pid = std::atoi(name.c_str() + prefix.size());
        if (pid > 0 && isRunning(pid))
            pids.insert(pid);
    }
    servers_.insert(pids.begin(), pids.end());
    return pids;
}

com::ComPtr<com::IDispatch> ExcelProcessTest::newExcel() {
    com::ComPtr<com::IDispatch> excel;
    const com::HRESULT status =
        com::CoCreateInstance(typelib::excel::applicationClass, nullptr, com::CLSCTX_LOCAL_SERVER,
                              com::IDispatch::iid, excel.putVoid());
    // The expectation does not stop the test, so after a failed activation the caller gets the
    // empty pointer and has to check it.
    EXPECT_EQ(status, com::S_OK) << com::systemMessage(status);
    registeredPids();
    return excel;
}

com::ComPtr<com::IDispatch> ExcelProcessTest::runningExcel() {
    com::ComPtr<com::IUnknown> running;
    if (com::failed(com::GetActiveObject(typelib::excel::applicationClass, running.put())))
        return nullptr;
    return running.query<com::IDispatch>();
}

bool ExcelProcessTest::waitForFewerSockets(int pid, int than, int milliseconds) {
    return testsupport::waitFor([&] { return !isRunning(pid) || socketCount(pid) < than; }, milliseconds);
}

namespace xl {

namespace {
com::IDispatch& dispatchOf(const com::Variant& value) {
    if (!value.dereferenced().dispatch())
        throw std::logic_error("the value holds no object");
    return *value.dereferenced().dispatch();
}
} // namespace

com::Variant get(const com::Variant& object, const com::InterfaceInfo& info, std::string_view member,
                 std::initializer_list<com::Variant> arguments) {
    return automation::typedGet(dispatchOf(object), info.idOf(member), arguments);
}

com::Variant method(const com::Variant& object, const com::InterfaceInfo& info, std::string_view member,
                    std::initializer_list<com::Variant> arguments) {
    return automation::typedMethod(dispatchOf(object), info.idOf(member), arguments);
}

} // namespace xl

} // namespace excelprogramtest
