/*
 * Sets up and clears away the processes behind a test that talks to a Word of its own. SetUp
 * builds the private runtime and registers the Word program for two classes, so that startWord can
 * activate it later; TearDown kills the processes before it drops the runtime they use.
 * startHelper launches a second client and blocks until its first line of output arrives, its
 * output ends or a wait times out.
 */
#include "word_fixture.h"

#include "platform/com/activation.h"
#include "platform/com/dispatch.h"
#include "platform/com/registry.h"
#include "platform/com/text.h"
#include "platform/com/unique_fd.h"
#include "platform/typelib/word_library.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace wordprogramtest {

namespace {

void endProcess(int pid) {
    ::kill(pid, SIGKILL);
    // Our own children are reaped here; others only waited for.
    if (::waitpid(pid, nullptr, 0) < 0)
        waitForExit(pid, 5000);
}

} // namespace

void WordFixture::SetUp() {
    privateRuntime_.emplace("/tmp/quenlow-word-XXXXXX");
    folder_ = privateRuntime_->folder();
    runtime_ = privateRuntime_->runtime();
    registry_ = privateRuntime_->registry();
    ASSERT_EQ(com::registerLocalServer(u"Word.Application.10", typelib::word::applicationClass, QUENLOW_WORD),
              com::S_OK);
    ASSERT_EQ(com::registerLocalServer(u"Word.Document.10", typelib::word::documentClass, QUENLOW_WORD),
              com::S_OK);
}

void WordFixture::TearDown() {
    for (int pid : owned_)
        endProcess(pid);
    // Next come the quenlow-word children that no test handed to ownProcess. The last loop
    // collects with WNOHANG, so it can't block on one that is still running.
    for (int pid : childProcesses(::getpid(), "quenlow-word"))
        endProcess(pid);
    for (int pid : childProcesses(::getpid(), "quenlow-word", true))
        ::waitpid(pid, nullptr, WNOHANG);
    privateRuntime_.reset();
}

com::Variant WordFixture::startWord() {
    com::ComPtr<com::IDispatch> word;
    const com::HRESULT hr =
        com::CoCreateInstance(typelib::word::applicationClass, nullptr, com::CLSCTX_LOCAL_SERVER,
                              com::IDispatch::iid, word.putVoid());
    EXPECT_EQ(hr, com::S_OK) << com::systemMessage(hr);
    return com::Variant(word);
}

std::string samplePath(std::string_view name) {
    return std::string(QUENLOW_BIN_DIR "/") + std::string(name);
}

Helper startHelper(const std::vector<std::string>& arguments) {
    Helper helper;
    // O_CLOEXEC keeps both ends out of the helper; the copy that dup2 puts on its standard output
    // survives the exec.
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return helper;
    com::UniqueFd readEnd(pipe[0]);
    com::UniqueFd writeEnd(pipe[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDOUT_FILENO);
    std::vector<std::string> words{WORD_CLIENT};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // The pointers lead into the strings of words, so words must not change before the spawn,
    // which also needs the closing null.
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return helper;
    helper.pid = pid;
    // With the parent's copy of the write end closed, read returns 0 once the helper ends;
    // otherwise the loop would sit out the 20-second poll.
    writeEnd.reset();
    pollfd entry{readEnd.get(), POLLIN, 0};
    while (helper.line.find('\n') == std::string::npos && ::poll(&entry, 1, 20000) > 0) {
        char buffer[256];
        const ssize_t count = ::read(readEnd.get(), buffer, sizeof buffer);
        if (count <= 0)
            break;
        helper.line.append(buffer, static_cast<std::size_t>(count));
    }
    if (const auto end = helper.line.find('\n'); end != std::string::npos)
        helper.line.resize(end);
    return helper;
}

} // namespace wordprogramtest
