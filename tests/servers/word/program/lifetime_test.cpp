// When quenlow-word starts, whom it serves, and when it ends, through the
// wire against the real program.
#include "automation/call_by_name.h"
#include "automation/error.h"
#include "platform/com/activation.h"
#include "platform/com/dispatch.h"
#include "platform/com/running_object_table.h"
#include "platform/typelib/word_library.h"
#include "tests/support/wait.h"
#include "word_fixture.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <unistd.h>

// Runs quenlow-word as a separate process and judges it from outside, by pid, open sockets, mapped
// libraries and the running object table. A Word comes from activation, from a helper process that
// prints its pid, or from spawning the program directly. The tests then kill a client, drop a
// reference or call Quit, and wait for the effect, because the other process reacts in its own
// time.
extern char** environ;

namespace wordprogramtest {
namespace {

using automation::get;
using automation::put;

// The prefix "ready " has six characters, so "ready 4242" gives 4242. A shorter line gives 0,
// which callers must reject before they use the pid.
int wordPidOf(const Helper& helper) {
    EXPECT_EQ(helper.line.rfind("ready ", 0), 0u) << helper.line;
    return helper.line.size() > 6 ? std::stoi(helper.line.substr(6)) : 0;
}

// Waits until Word has closed one of its sockets: it has seen a client go.
bool waitForSocketsBelow(int pid, int count) {
    return testsupport::waitFor([&] { return socketCount(pid) < count; }, 10000);
}

// Hands back the HRESULT instead of asserting, because callers expect success in one test,
// MK_E_UNAVAILABLE in another, and poll it in a third.
com::HRESULT runningWord(com::ComPtr<com::IUnknown>& running) {
    return com::GetActiveObject(typelib::word::applicationClass, running.put());
}

class WordLifetime : public WordFixture {};

TEST_F(WordLifetime, InvisibleWordEndsWhenItsClientIsKilled) {
    Helper client = startHelper({"hold"});
    ownProcess(client.pid);
    const int word = wordPidOf(client);
    ASSERT_GT(word, 0);
    ownProcess(word);
    ::kill(client.pid, SIGKILL);
    EXPECT_TRUE(waitForExit(word, 10000)) << "the invisible Word outlived its only client";
}

TEST_F(WordLifetime, StartedByActivationItLoadsItsWindowsOnlyOnceItShowsThem) {
    const com::Variant word = startWord();
    const int pid = startedWord();
    ASSERT_GT(pid, 0);
    EXPECT_FALSE(get(word, "Visible").boolean());
    // Both libraries must be looked for before Visible is set, or their absence would prove
    // nothing about the invisible state.
    EXPECT_FALSE(hasMapped(pid, "quenlow-word-desktop.so"));
    EXPECT_FALSE(hasMapped(pid, "libQt6Widgets.so")) << "an invisible Word loaded its widgets";
    put(word, "Visible", true);
    EXPECT_TRUE(get(word, "Visible").boolean());
    EXPECT_TRUE(hasMapped(pid, "quenlow-word-desktop.so"));
    EXPECT_TRUE(hasMapped(pid, "libQt6Widgets.so"));
}

TEST_F(WordLifetime, VisibleWordStaysWhenItsClientIsKilled) {
    Helper client = startHelper({"hold", "visible"});
    ownProcess(client.pid);
    const int word = wordPidOf(client);
    ASSERT_GT(word, 0);
    ownProcess(word);
    // Counted while the client still lives. A count taken after the kill might already be the
    // lower one, and the wait for fewer sockets would then time out.
    const int sockets = socketCount(word);
    ::kill(client.pid, SIGKILL);
    // Without this wait the checks below could pass merely because Word had not yet seen its
    // client go.
    ASSERT_TRUE(waitForSocketsBelow(word, sockets)) << "Word did not notice its client go";

    // Having lost its last client, it is still there and still serves.
    com::ComPtr<com::IUnknown> running;
    ASSERT_EQ(runningWord(running), com::S_OK);
    const com::Variant application(running.query<com::IDispatch>());
    EXPECT_EQ(get(application, "Visible").boolean(), com::VARIANT_TRUE);
    EXPECT_TRUE(isRunning(word));
}

TEST_F(WordLifetime, QuitEndsWordAndLeavesOldReferencesFailing) {
    const com::Variant application = startWord();
    const int word = startedWord();
    ASSERT_GT(word, 0);
    // Fetched before Quit so that the test holds a reference into the Word that ends.
    const com::Variant documents = get(application, "Documents");
    automation::call(documents, "Add");
    put(application, "Visible", true);
    automation::call(application, "Quit", {false});

    try {
        get(documents, "Count");
        FAIL() << "a call on the Word that quit succeeded";
    } catch (const automation::Error& error) {
        EXPECT_EQ(error.code(), com::RPC_S_SERVER_UNAVAILABLE);
        EXPECT_STREQ(error.what(), "The RPC server is unavailable");
    }
    EXPECT_TRUE(waitForExit(word, 10000));
    com::ComPtr<com::IUnknown> running;
    // Looked up only after the process has exited, so an entry still found here is one that
    // outlived it.
    EXPECT_EQ(runningWord(running), com::MK_E_UNAVAILABLE) << "Word left its running-object entry behind";
}

TEST_F(WordLifetime, TwoClientsSeeOneWordThroughTheRunningObjectTable) {
    const com::Variant application = startWord();
    const com::Variant documents = get(application, "Documents");
    automation::call(documents, "Add");
    automation::call(documents, "Add");

    Helper other = startHelper({"count"});
    ownProcess(other.pid);
    EXPECT_EQ(other.line, "documents 2");
    // A matching count alone could not tell whether the helper had started a Word, so its child
    // processes are checked too.
    EXPECT_EQ(childProcesses(other.pid, "quenlow-word").size(), 0u) << "the second client started a Word";
}

TEST_F(WordLifetime, TheDocumentClassMakesADocumentInAWordOfItsOwn) {
    com::ComPtr<com::IDispatch> created;
    ASSERT_EQ(com::CoCreateInstance(typelib::word::documentClass, nullptr, com::CLSCTX_LOCAL_SERVER,
                                    com::IDispatch::iid, created.putVoid()),
              com::S_OK);
    const int word = startedWord();
    ASSERT_GT(word, 0);
    com::Variant document(created);
    // Both references have to go, this one and the one in document. While either is held, this
    // test is still a client and the wait below could not show that Word ends without one.
    created = nullptr;
    EXPECT_EQ(get(document, "Name").string(), u"Document1");
    document.clear();
    EXPECT_TRUE(waitForExit(word, 10000)) << "the invisible Word outlived its document's client";
}

TEST_F(WordLifetime, WordStartedByAPersonIsVisibleAndRunning) {
    std::string program = QUENLOW_WORD;
    std::string document = (folder_ / "letter.txt").string();
    {
        // Closed before the spawn, since the line may sit in the stdio buffer until fclose writes
        // it out.
        std::FILE* file = std::fopen(document.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs("Dear reader,\n", file);
        std::fclose(file);
    }
    char* arguments[] = {program.data(), document.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, arguments, environ), 0);
    ownProcess(pid);

    com::ComPtr<com::IUnknown> running;
    // posix_spawn returns before the program has registered itself, hence the polling. The result
    // is not needed here, as running stays empty on a timeout and the next assertion stops the
    // test.
    testsupport::waitFor([&] { return runningWord(running) == com::S_OK; }, 10000);
    ASSERT_TRUE(running) << "Word started by a person did not register as running";
    const com::Variant application(running.query<com::IDispatch>());
    EXPECT_EQ(get(application, "Visible").boolean(), com::VARIANT_TRUE);
    const com::Variant active = get(application, "ActiveDocument");
    EXPECT_EQ(get(active, "Name").string(), u"letter.txt");
    automation::call(application, "Quit", {false});
    EXPECT_TRUE(waitForExit(pid, 10000));
}

} // namespace
} // namespace wordprogramtest
