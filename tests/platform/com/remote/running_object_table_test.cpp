/*
 * Tests how running objects are registered, found and revoked, both inside this process and
 * between it and test servers. Most tests compare two views: what GetActiveObject returns, often
 * checked by asking the object for its pid, and how many entries for the test class lie in the
 * runtime folder. Later tests cover a server that hangs, the moment an entry becomes visible, a
 * server at its descriptor limit and a folder with too open a mode. Helpers that read /proc supply
 * the processor time and open descriptors for the descriptor test.
 */
#include "platform/com/activation.h"
#include "platform/com/running_object_table.h"
#include "platform/com/runtime_folder.h"
#include "platform/com/socket.h"
#include "tests/platform/com/remote/remote_fixture.h"
#include "tests/platform/com/remote/test_model.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace quenlow::testserver {
namespace {

using RunningObjectTableTest = RemoteFixture;

// Counts the file names that begin with the class id, whichever process made them. The error_code
// overload makes a folder that does not exist yet count as 0 instead of throwing.
int entriesOnDisk(const std::filesystem::path& runtime) {
    int count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(runtime / "quenlow-com", error))
        count += entry.path().filename().string().rfind(com::formatGuid(TEST_CLSID), 0) == 0;
    return count;
}

// Looks the object up and asks it for its pid over a remote call, so a match proves that the
// server behind the entry really answers. Returns 0 when the lookup fails, which no server has as
// its pid.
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
    // Compared as the same IDispatch base that was registered: equal pointers mean the caller got
    // the object itself and no proxy in front of it.
    EXPECT_EQ(running.get(), static_cast<com::IUnknown*>(static_cast<com::IDispatch*>(object.get())));
    EXPECT_EQ(com::RevokeActiveObject(cookie), com::S_OK);
    // A cookie is good for one revoke; the second is refused as an invalid argument.
    EXPECT_EQ(com::RevokeActiveObject(cookie), com::E_INVALIDARG);
    EXPECT_EQ(com::GetActiveObject(TEST_CLSID, running.put()), com::MK_E_UNAVAILABLE);
    EXPECT_EQ(entriesOnDisk(runtime_), 0);
}

TEST_F(RunningObjectTableTest, AStaleEntryOfAKilledServerIsRemovedAndSkipped) {
    int pid = startRunningServer();
    ASSERT_GT(pid, 0);
    // SIGKILL gives the server no chance to clean up, so its entry stays behind. Once waitpid has
    // returned, the process is gone for certain.
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    ::waitpid(pid, nullptr, 0);
    EXPECT_EQ(entriesOnDisk(runtime_), 1);
    com::ComPtr<com::IUnknown> running;
    // The lookup itself does the cleaning: the count is 1 before it and 0 after it.
    EXPECT_EQ(com::GetActiveObject(TEST_CLSID, running.put()), com::MK_E_UNAVAILABLE);
    EXPECT_EQ(entriesOnDisk(runtime_), 0);
}

TEST_F(RunningObjectTableTest, TheEarliestLiveRegistrationWins) {
    // startRunningServer returns only after the server has reported ready or the wait has ended,
    // so the two registrations happen in this order.
    int first = startRunningServer();
    int second = startRunningServer();
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_EQ(entriesOnDisk(runtime_), 2);
    EXPECT_EQ(runningPid(), first);
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
    // With the first server dead, the lookup has to get past its leftover entry to the second.
    EXPECT_EQ(runningPid(), second);
}

TEST_F(RunningObjectTableTest, RevokingRemovesOnlyThatRegistrationAndExitRemovesTheRest) {
    int pid = startRunningServer();
    com::ComPtr<com::IUnknown> running;
    ASSERT_EQ(com::GetActiveObject(TEST_CLSID, running.put()), com::S_OK);
    auto object = running.query<com::IDispatch>();
    // The server's own registration and these two make 3 entries. Revoking the first cookie leaves
    // 2, and the original still answers.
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
    // The kernel completes connections to a listening socket without an accept, so a client
    // connects here and then waits for a reply that does not come.
    ASSERT_EQ(com::remote::listenAt(folder / (com::formatGuid(TEST_CLSID) + ".1.1"), &hung), com::S_OK);
    int pid = startRunningServer();
    // Short, so that giving up on the hung entry costs the test little time.
    com::setActivationTimeout(std::chrono::milliseconds(200));
    // An EXPECT and not an ASSERT, so that the timeout is set back below even when this fails.
    EXPECT_EQ(runningPid(), pid);
    com::setActivationTimeout(std::chrono::seconds(30));
}

// A client that finds an entry no one listens at takes it for one left by a
// dead server and removes it: an entry must never be seen before its server
// listens. A second thread knocks on the next registration's name for as
// long as it takes, the way a client waiting for a server to start does.
TEST_F(RunningObjectTableTest, AnEntryListensFromTheMomentItCanBeSeen) {
    std::filesystem::path folder;
    ASSERT_EQ(com::runtimeFolder(&folder), com::S_OK);
    auto object = com::makeObject<TestObject>();
    auto* unknown = static_cast<com::IDispatch*>(object.get());
    std::uint32_t cookie = 0;
    // Made only to learn the current cookie. The loops below count on the next ones following it
    // by one each: after cookie 5, the first registration gets 6 and its entry name ends in ".6".
    // The main loop asserts this.
    ASSERT_EQ(com::RegisterActiveObject(unknown, TEST_CLSID, &cookie), com::S_OK);
    ASSERT_EQ(com::RevokeActiveObject(cookie), com::S_OK);

    constexpr int registrations = 2000;
    std::atomic<int> reached{0};
    std::atomic<int> refused{0};
    std::atomic<bool> stop{false};
    std::thread knocker([&] {
        for (int next = 1; next <= registrations && !stop; ++next) {
            const std::string name = com::formatGuid(TEST_CLSID) + "." + std::to_string(::getpid()) + "." +
                                     std::to_string(cookie + next);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string path = (folder / name).string();
            // Strictly less, so that the zeroed address keeps a terminating null after the copied
            // path.
            ASSERT_LT(path.size(), sizeof address.sun_path);
            std::memcpy(address.sun_path, path.data(), path.size());
            for (;;) {
                // A new socket for each attempt, because the state of one whose connect failed is
                // unspecified.
                com::UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
                if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
                    break;
                // A missing name gives another error and is simply tried again. A refusal means
                // that the name exists while nobody listens, which is the case this test looks
                // for.
                if (errno == ECONNREFUSED)
                    ++refused;
                // Checked after a failed attempt, so the thread can end while it waits for a name
                // that will not be registered.
                if (stop)
                    return;
            }
            // Tells the main thread that it may revoke this registration and make the next one.
            reached = next;
        }
    });
    for (int next = 1; next <= registrations; ++next) {
        std::uint32_t made = 0;
        ASSERT_EQ(com::RegisterActiveObject(unknown, TEST_CLSID, &made), com::S_OK);
        ASSERT_EQ(made, cookie + next);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The registration is held until the knocker has connected. Revoking earlier would take
        // the name away, and the knocker would wait for it for good.
        while (reached < next && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_EQ(com::RevokeActiveObject(made), com::S_OK);
        // After a timeout the knocker is still stuck on this name, so further registrations could
        // not be reached.
        if (reached < next)
            break;
    }
    // Has to be set before the join, or a knocker still waiting for its name would not return.
    stop = true;
    knocker.join();
    EXPECT_EQ(reached, registrations);
    EXPECT_EQ(refused, 0) << "an entry was seen before its server listened at it";
}

// The processor time a process has used so far, user and system.
std::chrono::milliseconds processorTime(int pid) {
    std::string text = processStatus(pid);
    // Skips past the last ')' and the space after it, to the third field. For empty text, npos + 2
    // wraps to 1 and min brings it to 0, so the result is 0 ms.
    std::istringstream fields(text.substr(std::min(text.size(), text.rfind(')') + 2)));
    std::string field;
    long long user = 0, system = 0;
    // Fields are numbered from 1 as in the proc manual, and the state is number 3. Fields 14 and
    // 15 are user and system time in clock ticks.
    for (int index = 3; fields >> field; ++index) {
        if (index == 14)
            user = std::stoll(field);
        if (index == 15) {
            system = std::stoll(field);
            break;
        }
    }
    // At 100 ticks a second, 12 user and 8 system ticks give 20 * 1000 / 100 = 200 ms.
    return std::chrono::milliseconds((user + system) * 1000 / ::sysconf(_SC_CLK_TCK));
}

std::set<int> openDescriptors(int pid) {
    std::set<int> open;
    std::error_code error;
    // The names in this folder are the descriptor numbers. An error, such as the process ending,
    // stops the walk and leaves the numbers collected so far.
    for (auto entry = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error))
        open.insert(std::stoi(entry->path().filename().string()));
    return open;
}

// The descriptor limit that leaves `free` descriptors to be opened.
int limitLeaving(const std::set<int>& open, int free) {
    // Counts upwards from 0 and uses up one of `free` at each number not open. With {0, 1, 2, 5}
    // open and 2 wanted, 3 and 4 are the free ones and the result is 5, since a limit is one above
    // the highest number allowed.
    int limit = 0;
    for (; free > 0; ++limit)
        free -= open.count(limit) == 0;
    return limit;
}

TEST_F(RunningObjectTableTest, AServerOutOfDescriptorsWaitsForThemWithoutSpinning) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers check an object's type through a pipe of their own, which a server "
                    "at its descriptor limit cannot open: the check fails and ends the server";
#endif
    int pid = startRunningServer();
    ASSERT_GT(pid, 0);
    std::filesystem::path entry;
    for (const auto& found : std::filesystem::directory_iterator(runtime_ / "quenlow-com"))
        entry = found.path();
    // Room for two more connections; the clients after them wait in the queue.
    const int room = limitLeaving(openDescriptors(pid), 2);
    rlimit limit{};
    // Read first, so that only the soft limit changes and the hard limit is written back as it
    // was.
    ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, nullptr, &limit), 0);
    limit.rlim_cur = static_cast<rlim_t>(room);
    ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, &limit, nullptr), 0);
    std::vector<com::UniqueFd> clients;
    for (int i = 0; i < 6; ++i) {
        com::UniqueFd client;
        // All six connect even though the server cannot accept them all, because the kernel queues
        // the rest.
        ASSERT_EQ(com::remote::connectTo(entry, &client), com::S_OK);
        clients.push_back(std::move(client));
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (limitLeaving(openDescriptors(pid), 1) < room && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(limitLeaving(openDescriptors(pid), 1), room)
        << "the server did not take the connections it had room for";

    auto before = processorTime(pid);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // A loop that kept retrying accept would use close to the full second of processor time; 150
    // ms leaves room for ordinary work.
    EXPECT_LT(processorTime(pid) - before, std::chrono::milliseconds(150))
        << "the server spins while it has no descriptor for a waiting client";

    // Closing the clients lets the server free their descriptors. Its limit stays lowered, so the
    // lookup below is answered only if it takes up accepting again.
    clients.clear();
    auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(runningPid(), pid);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2));
}

TEST_F(RunningObjectTableTest, AFolderOthersMayEnterIsRefused) {
    std::filesystem::create_directory(runtime_ / "quenlow-com");
    // Sets mode 0750 explicitly, whatever the umask made of the new folder. The group's access
    // alone must be enough for both registering and looking up to be refused.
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
