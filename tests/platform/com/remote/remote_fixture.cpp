/*
 * Starts test server processes, finds their objects and calls them over IDispatch for the remote
 * tests. SetUp builds a private runtime and registers the test class in it, so it has to run
 * before a server is started or activated. Servers started by either route go into servers_, and
 * TearDown kills those that are still children of this process before the runtime is dropped. The
 * free functions below put IDispatch calls into the shape Invoke expects and turn unexpected
 * results into test failures.
 */
#include "tests/platform/com/remote/remote_fixture.h"

#include "platform/com/activation.h"
#include "platform/com/registry.h"
#include "platform/com/running_object_table.h"
#include "platform/com/text.h"
#include "platform/com/unique_fd.h"
#include "tests/platform/com/remote/test_model.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quenlow::testserver {

void RemoteFixture::SetUp() {
    privateRuntime_.emplace("/tmp/quenlow-remote-XXXXXX");
    folder_ = privateRuntime_->folder();
    runtime_ = privateRuntime_->runtime();
    registry_ = privateRuntime_->registry();
    ASSERT_EQ(com::registerLocalServer(TEST_PROGID, TEST_CLSID, QUENLOW_TEST_SERVER), com::S_OK);
}

// A single read of at most 1024 bytes; a failed open, a failed read and an empty read all give "".
std::string processStatus(int pid) {
    com::UniqueFd file(::open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC));
    char text[1024];
    ssize_t count = file ? ::read(file.get(), text, sizeof text) : -1;
    return count > 0 ? std::string(text, static_cast<std::size_t>(count)) : std::string();
}

int parentOf(int pid) {
    // The command name sits in parentheses and may itself contain spaces or ')', so parsing starts
    // after the last ')'. For "42 (a) b) S 17 ..." the rest is " S 17 ...", which gives parent 17.
    std::string text = processStatus(pid);
    std::size_t close = text.rfind(')');
    char state = 0;
    int parent = 0;
    if (close == std::string::npos || std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) != 2)
        return 0;
    return parent;
}

void RemoteFixture::TearDown() {
    for (int pid : servers_) {
        // A server that ended may have been reaped by the runtime already,
        // and its pid given to someone else's process since.
        if (parentOf(pid) != ::getpid())
            continue;
        ::kill(pid, SIGKILL);
        // Reaps the killed child; a signal that interrupts the wait must not leave it a zombie.
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    // Goes last, after the servers registered under its folder have been ended.
    privateRuntime_.reset();
}

com::ComPtr<com::IDispatch> RemoteFixture::createServer() {
    com::ComPtr<com::IDispatch> object;
    com::HRESULT hr = com::CoCreateInstance(TEST_CLSID, nullptr, com::CLSCTX_LOCAL_SERVER,
                                            com::IDispatch::iid, object.putVoid());
    EXPECT_EQ(hr, com::S_OK) << com::systemMessage(hr);
    // A failed activation is recorded as a non-fatal failure and returns null, so the caller must
    // be ready for that. The pid comes from the server itself, through a remote call.
    if (object)
        ownServer(get(object.get(), member::Pid).i4());
    return object;
}

int RemoteFixture::startRunningServer(std::vector<std::string> options) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return 0;
    com::UniqueFd readEnd(pipe[0]);
    com::UniqueFd writeEnd(pipe[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both pipe ends are close-on-exec, but the copy made by dup2 is not, so the server keeps the
    // pipe only as its standard output.
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDOUT_FILENO);
    std::string path = QUENLOW_TEST_SERVER;
    std::string running = "--running";
    // posix_spawn takes mutable char pointers into these strings, so path, running and options
    // must stay alive and unchanged until it returns.
    std::vector<char*> arguments = {path.data(), running.data()};
    for (auto& option : options)
        arguments.push_back(option.data());
    arguments.push_back(nullptr);
    pid_t pid = 0;
    int error = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return 0;
    // Recorded before the wait below, so a server that never gets ready is still ended at
    // teardown.
    ownServer(pid);
    // With our own write end open, read would not report end of file if the server died early, and
    // the loop would sit out its timeout instead.
    writeEnd.reset();
    // Waits for its "ready" line, which it writes once it is registered.
    std::string line;
    pollfd entry{readEnd.get(), POLLIN, 0};
    // The line may arrive in pieces. The 10 seconds bound each wait for more output, not the whole
    // loop.
    while (line.find('\n') == std::string::npos && ::poll(&entry, 1, 10000) > 0) {
        char buffer[64];
        ssize_t count = ::read(readEnd.get(), buffer, sizeof buffer);
        if (count <= 0)
            break;
        line.append(buffer, static_cast<std::size_t>(count));
    }
    EXPECT_EQ(line.rfind("ready", 0), 0u) << "the running server did not start: " << line;
    return pid;
}

void RemoteFixture::findRunningServer(com::ComPtr<com::IDispatch>& server, std::filesystem::path& entry) {
    com::ComPtr<com::IUnknown> running;
    ASSERT_EQ(com::GetActiveObject(TEST_CLSID, running.put()), com::S_OK);
    server = running.query<com::IDispatch>();
    // The last path visited wins, so the result is only definite while the folder holds a single
    // entry.
    for (const auto& found : std::filesystem::directory_iterator(runtime_ / "quenlow-com"))
        entry = found.path();
}

com::HRESULT invoke(com::IDispatch* object, com::DispId member, std::uint16_t flags,
                    std::vector<com::Variant> arguments, com::Variant* result, com::ExcepInfo* exception) {
    com::DispParams params;
    // DispParams holds arguments last to first: {a, b, c} becomes {c, b, a}.
    params.args.assign(std::make_move_iterator(arguments.rbegin()),
                       std::make_move_iterator(arguments.rend()));
    // A property put names its new value with DISPID_PROPERTYPUT. Named arguments come first in
    // args, and after the reversal that is the last argument written.
    if (flags & (com::DISPATCH_PROPERTYPUT | com::DISPATCH_PROPERTYPUTREF))
        params.namedIds.push_back(com::DISPID_PROPERTYPUT);
    return object->Invoke(member, com::IID_NULL, 0, flags, params, result, exception, nullptr);
}

com::Variant call(com::IDispatch* object, com::DispId member, std::vector<com::Variant> arguments) {
    com::Variant result;
    com::ExcepInfo exception;
    // Both flags are passed, so one helper serves methods and property reads alike.
    com::HRESULT hr = invoke(object, member, com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET,
                             std::move(arguments), &result, &exception);
    EXPECT_EQ(hr, com::S_OK) << "member " << member << ": " << com::systemMessage(hr) << " "
                             << com::utf8(exception.description);
    return result;
}

com::Variant get(com::IDispatch* object, com::DispId member) {
    return call(object, member);
}

// Leaves the result unchecked, unlike call, so that a test can expect a failing put.
com::HRESULT put(com::IDispatch* object, com::DispId member, com::Variant value) {
    return invoke(object, member, com::DISPATCH_PROPERTYPUT, {std::move(value)});
}

AdvisedSink adviseSink(com::IDispatch* server) {
    AdvisedSink advised;
    auto container = com::ComPtr<com::IDispatch>(server).query<com::IConnectionPointContainer>();
    com::ComPtr<com::IConnectionPoint> point;
    if (!container) {
        ADD_FAILURE() << "the server has no connection points";
        return advised;
    }
    EXPECT_EQ(container->FindConnectionPoint(TEST_EVENTS_IID, point.put()), com::S_OK);
    if (!point)
        return advised;
    const com::HRESULT hr = point->Advise(static_cast<com::IDispatch*>(advised.sink.get()), &advised.cookie);
    EXPECT_EQ(hr, com::S_OK);
    // Set only once Advise has succeeded, so a non-null point means that cookie is there to be
    // unadvised.
    if (com::succeeded(hr))
        advised.point = std::move(point);
    return advised;
}

} // namespace quenlow::testserver
