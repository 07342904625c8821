#include "platform/com/activation.h"
#include "platform/com/error_info.h"
#include "platform/com/registry.h"
#include "platform/com/text.h"
#include "tests/platform/com/remote/remote_fixture.h"
#include "tests/platform/com/remote/test_model.h"

#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace quenlow::testserver {
namespace {

using ActivationTest = RemoteFixture;

// Children of this process that have ended and were not reaped.
int zombieChildren() {
    return static_cast<int>(testsupport::childProcesses(::getpid(), {}, true).size());
}

// True while `pid` is a child of this process that has ended unreaped.
bool isZombieChild(int pid) {
    std::string text = processStatus(pid);
    std::size_t close = text.rfind(')');
    char state = 0;
    int parent = 0;
    return close != std::string::npos &&
           std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) == 2 && state == 'Z' &&
           parent == ::getpid();
}

template <class Condition> bool holdsWithin(std::chrono::milliseconds limit, Condition condition) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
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

TEST_F(ActivationTest, AServerThatEndsByItselfIsReapedWhileTheClientIdles) {
    // A child of the application's own, whose exit status is the
    // application's to collect.
    pid_t own = 0;
    char shell[] = "/bin/sh", option[] = "-c", script[] = "exit 7";
    char* arguments[] = {shell, option, script, nullptr};
    ASSERT_EQ(::posix_spawn(&own, shell, nullptr, nullptr, arguments, environ), 0);

    auto server = createServer();
    ASSERT_TRUE(server);
    int pid = servers_.back();
    call(server.get(), member::Exit, {com::Variant(0)});
    ASSERT_TRUE(waitForExit(pid, 10000));
    // Nothing is called meanwhile: the client sits idle as a window does.
    EXPECT_TRUE(holdsWithin(std::chrono::seconds(5), [&] { return !isZombieChild(pid); }))
        << "the server that ended is left a zombie";

    int status = 0;
    ASSERT_EQ(::waitpid(own, &status, 0), own);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
}

TEST_F(ActivationTest, AServerThatNeverAnswersIsEndedWithEverythingItStarted) {
    // The server's child makes a session of its own, out of the server's
    // process group.
    std::filesystem::path server = folder_ / "server";
    std::filesystem::path children = folder_ / "children";
    writeExecutable(server,
                    "#!/bin/sh\nsetsid sleep 60 &\necho $! >> " + children.string() +
                        "\nsleep 60 &\necho $! >> " + children.string() + "\nexec sleep 60\n",
                    std::filesystem::perms::owner_all);
    ASSERT_EQ(com::registerLocalServer(TEST_PROGID, TEST_CLSID, server), com::S_OK);
    com::setActivationTimeout(std::chrono::milliseconds(500));
    com::ComPtr<com::IDispatch> object;
    EXPECT_EQ(com::CoCreateInstance(TEST_CLSID, nullptr, com::CLSCTX_LOCAL_SERVER, com::IDispatch::iid,
                                    object.putVoid()),
              com::RPC_E_TIMEOUT);
    com::setActivationTimeout(std::chrono::seconds(30));

    std::ifstream list(children);
    std::vector<int> pids;
    for (int pid = 0; list >> pid;)
        pids.push_back(pid);
    ASSERT_EQ(pids.size(), 2u) << "the server did not start its children in time";
    EXPECT_NE(::getsid(pids[0]), ::getsid(pids[1])) << "the first child has no session of its own";
    for (int pid : pids) {
        SCOPED_TRACE(pid);
        bool ended = waitForExit(pid, 5000);
        EXPECT_TRUE(ended);
        if (!ended)
            ::kill(pid, SIGKILL);
    }
    EXPECT_EQ(zombieChildren(), 0);
}

TEST_F(ActivationTest, AServerSomeoneElseCouldChangeIsNotStarted) {
    using std::filesystem::perms;
    struct Case {
        const char* label;
        perms mode;
        bool anotherOwner;
        const char* reason;
    };
    const Case cases[] = {
        {"writable by its group", perms::owner_all | perms::group_all, false, "may be changed by its group"},
        {"writable by anyone", perms::owner_all | perms::others_all, false, "may be changed by anyone"},
        {"another user's", perms::owner_all | perms::group_read | perms::group_exec, true,
         "belongs to user 65534"},
    };
    std::filesystem::path server = folder_ / "server";
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        if (row.anotherOwner && ::geteuid() != 0) {
            std::printf("[ SKIPPED  ] %s: giving the server to another user needs root\n", row.label);
            continue;
        }
        std::filesystem::remove(server);
        std::filesystem::copy_file(QUENLOW_TEST_SERVER, server);
        std::filesystem::permissions(server, row.mode);
        if (row.anotherOwner) {
            ASSERT_EQ(::chown(server.c_str(), 65534, 65534), 0);
        }
        ASSERT_EQ(com::registerLocalServer(TEST_PROGID, TEST_CLSID, server), com::S_OK);
        com::SetErrorInfo(std::nullopt);
        com::ComPtr<com::IDispatch> object;
        EXPECT_EQ(com::CoCreateInstance(TEST_CLSID, nullptr, com::CLSCTX_LOCAL_SERVER, com::IDispatch::iid,
                                        object.putVoid()),
                  com::E_ACCESSDENIED);
        if (object)
            ownServer(get(object.get(), member::Pid).i4());
        auto info = com::GetErrorInfo();
        ASSERT_TRUE(info.has_value());
        std::string description = com::utf8(info->description);
        EXPECT_NE(description.find(server.string()), std::string::npos) << description;
        EXPECT_NE(description.find(row.reason), std::string::npos) << description;
    }
    // The same file, the user's own and closed to others, runs.
    std::filesystem::remove(server);
    std::filesystem::copy_file(QUENLOW_TEST_SERVER, server);
    std::filesystem::permissions(server, perms::owner_all | perms::group_read | perms::group_exec);
    auto object = createServer();
    EXPECT_TRUE(object);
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
