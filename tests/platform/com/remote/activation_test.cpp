#include "platform/com/activation.h"
#include "platform/com/registry.h"
#include "tests/platform/com/remote/remote_fixture.h"
#include "tests/platform/com/remote/test_model.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quenlow::testserver {
namespace {

using ActivationTest = RemoteFixture;

// Children of this process that have ended and were not reaped.
int zombieChildren() {
    return static_cast<int>(testsupport::childProcesses(::getpid(), {}, true).size());
}

void writeExecutable(const std::filesystem::path& path, const std::string& content,
                     std::filesystem::perms mode) {
    std::ofstream(path) << content;
    std::filesystem::permissions(path, mode);
}

struct FailureCase {
    const char* label;
    const char* content; // null: no file at all
    std::filesystem::perms mode;
    com::HRESULT status;
    const char* message;
};

TEST_F(ActivationTest, EachWayOfFailingToStartHasItsStatusAndMessage) {
    using std::filesystem::perms;
    const FailureCase cases[] = {
        {"executable missing", nullptr, perms::none, com::ERROR_FILE_NOT_FOUND_HR,
         "The system cannot find the file specified"},
        {"not allowed to run", "#!/bin/sh\nexit 0\n", perms::owner_read | perms::owner_write,
         com::E_ACCESSDENIED, "Access is denied"},
        {"not a program", "\x7f\x45\x4c\x46 this is no program", perms::owner_all,
         com::ERROR_BAD_EXE_FORMAT_HR, "The file is not a valid application"},
        {"ends before it answers", "#!/bin/sh\nexit 3\n", perms::owner_all, com::CO_E_SERVER_EXEC_FAILURE,
         "Server execution failed"},
        {"closes its socket and lives on", "#!/bin/sh\nexec 3>&-\nexec sleep 60\n", perms::owner_all,
         com::CO_E_SERVER_EXEC_FAILURE, "Server execution failed"},
        {"never answers", "#!/bin/sh\nexec sleep 60\n", perms::owner_all, com::RPC_E_TIMEOUT,
         "This operation returned because the timeout period expired"},
    };
    com::setActivationTimeout(std::chrono::milliseconds(300));
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        std::filesystem::path server = folder_ / "server";
        std::filesystem::remove(server);
        if (row.content)
            writeExecutable(server, row.content, row.mode);
        ASSERT_EQ(com::registerLocalServer(TEST_PROGID, TEST_CLSID, server), com::S_OK);
        auto started = std::chrono::steady_clock::now();
        com::ComPtr<com::IDispatch> object;
        com::HRESULT hr =
            com::CoCreateInstance(TEST_CLSID, nullptr, com::CLSCTX_INPROC_SERVER | com::CLSCTX_LOCAL_SERVER,
                                  com::IDispatch::iid, object.putVoid());
        EXPECT_EQ(hr, row.status);
        EXPECT_EQ(com::systemMessage(hr), row.message);
        EXPECT_FALSE(object);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        EXPECT_EQ(zombieChildren(), 0);
    }
    com::setActivationTimeout(std::chrono::seconds(30));
}

TEST_F(ActivationTest, AClassThatIsNotRegisteredIsSaidSo) {
    ASSERT_EQ(com::unregisterClass(TEST_CLSID), com::S_OK);
    com::ComPtr<com::IDispatch> object;
    com::HRESULT hr = com::CoCreateInstance(TEST_CLSID, nullptr, com::CLSCTX_LOCAL_SERVER,
                                            com::IDispatch::iid, object.putVoid());
    EXPECT_EQ(hr, com::REGDB_E_CLASSNOTREG);
    EXPECT_EQ(com::systemMessage(hr), "Class not registered");
    // Registered by name only, without a server to start.
    ASSERT_EQ(com::registerProgId(TEST_PROGID, TEST_CLSID), com::S_OK);
    EXPECT_EQ(com::CoCreateInstance(TEST_CLSID, nullptr, com::CLSCTX_LOCAL_SERVER, com::IDispatch::iid,
                                    object.putVoid()),
              com::REGDB_E_CLASSNOTREG);
}

TEST_F(ActivationTest, AStartedServerHasASessionOfItsOwn) {
    auto server = createServer();
    ASSERT_TRUE(server);
    int pid = servers_.back();
    EXPECT_EQ(::getsid(pid), pid);
    EXPECT_NE(::getsid(pid), ::getsid(0));
}

TEST_F(ActivationTest, TheObjectMustAnswerTheInterfaceAskedFor) {
    com::ComPtr<com::IUnknown> object;
    com::HRESULT hr = com::CoCreateInstance(TEST_CLSID, nullptr, com::CLSCTX_LOCAL_SERVER,
                                            com::IClassFactory::iid, object.putVoid());
    EXPECT_EQ(hr, com::E_NOINTERFACE);
    // Typed interfaces of the object library are dispatch interfaces here.
    hr = com::CoCreateInstance(TEST_CLSID, nullptr, com::CLSCTX_LOCAL_SERVER, TEST_OBJECT_IID,
                               object.putVoid());
    ASSERT_EQ(hr, com::S_OK);
    auto* typed = static_cast<com::IDispatch*>(static_cast<void*>(object.get()));
    ownServer(get(typed, member::Pid).i4());
    EXPECT_EQ(get(typed, member::Name), com::Variant(u"Quenlow"));
}

} // namespace
} // namespace quenlow::testserver
