// quenlow-com as a program, against the runtime's test server: each test
// has a runtime folder and a class registry of its own, and ends the
// servers it started.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// posix_spawn takes the environment as an argument; passing this one gives each child the
// variables that SetUp sets.
extern char** environ;

namespace {

struct ProgramRun {
    // Stays -1 when the program could not be started, and is set to -1 when something other than a
    // normal exit, such as a signal, ended it.
    int exitCode = -1;
    std::string out;
    std::string error;
};

class ComToolProcess : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quenlow-com-tool-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        std::filesystem::create_directory(folder_ / "runtime");
        std::filesystem::permissions(folder_ / "runtime", std::filesystem::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", (folder_ / "runtime").c_str(), 1);
        ::setenv("QUENLOW_COM_REGISTRY", (folder_ / "registry").c_str(), 1);
        // Comes after both setenv calls, since a child gets a copy of the environment at the
        // moment it is spawned: run earlier, the test server would not see this test's registry.
        ASSERT_EQ(run(QUENLOW_TEST_SERVER, {"--regserver"}).exitCode, 0);
    }

    void TearDown() override {
        // A limit of 0 only looks and does not wait, so a test has to see its servers end before
        // it returns. A server that was already reaped counts as ended.
        for (int pid : servers_)
            if (!waitForEnd(pid, 0)) {
                ADD_FAILURE() << "server " << pid << " was still running";
                ::kill(pid, SIGKILL);
                waitForEnd(pid, 5000);
            }
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // Runs a program to its end (at most 30 s), collecting what it wrote.
    static ProgramRun run(const std::string& program, std::vector<std::string> arguments) {
        ProgramRun result;
        int out[2], error[2];
        // Close-on-exec keeps the four pipe ends themselves out of the child; the copies that dup2
        // makes on its standard output and error lack the flag and stay open.
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(error, O_CLOEXEC) != 0)
            return result;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, error[1], STDERR_FILENO);
        // The pointers lead into program and into arguments, which is run's own copy, so both
        // outlive the spawn. The list has to end with a null pointer.
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        // The parent gives up its write ends next: as long as it held them, the pipes could not
        // reach end of file.
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(error[1]);
        if (spawned == 0) {
            // A pidfd becomes readable when the process ends, so one poll can watch the end and
            // both pipes. The child is not reaped until the waitpid below, so its pid cannot pass
            // to another process meanwhile.
            int process = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
            collect(out[0], error[0], process, result);
            if (process >= 0)
                ::close(process);
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        ::close(out[0]);
        ::close(error[0]);
        return result;
    }

    // Reads what the program writes until it has ended: a server it started
    // may hold the same pipes open for longer.
    static void collect(int out, int error, int process, ProgramRun& result) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        pollfd entries[] = {{out, POLLIN, 0}, {error, POLLIN, 0}, {process, POLLIN, 0}};
        std::string* texts[] = {&result.out, &result.error};
        int open = 2;
        bool ended = false;
        while (open > 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // After the program's end a poll only asks what is already in the pipes. Output of
            // 10000 bytes, say, takes three reads of at most 4096, and the next poll finds nothing
            // and returns 0, though a server may still hold the write ends.
            int timeout = ended ? 0 : static_cast<int>(left.count());
            if (!ended && left.count() <= 0) {
                ADD_FAILURE() << "the program did not end in time";
                return;
            }
            int ready = ::poll(entries, 3, timeout);
            if (ready <= 0 && ended)
                return; // everything it wrote has been read
            if (ready <= 0)
                continue;
            if (entries[2].revents & POLLIN) {
                ended = true;
                // poll skips a negative descriptor. Left in, the ended process would be reported
                // ready each time, and the poll after the end would not return 0.
                entries[2].fd = -1;
            }
            for (int i = 0; i < 2; ++i) {
                // A pipe whose writers are gone and that holds nothing reports POLLHUP without
                // POLLIN, and the read that sees its end has to happen then too.
                if (entries[i].fd < 0 || !(entries[i].revents & (POLLIN | POLLHUP)))
                    continue;
                char buffer[4096];
                ssize_t count = ::read(entries[i].fd, buffer, sizeof buffer);
                if (count > 0) {
                    texts[i]->append(buffer, static_cast<std::size_t>(count));
                } else {
                    entries[i].fd = -1;
                    --open;
                }
            }
        }
    }

    ProgramRun tool(std::vector<std::string> arguments) {
        return run(QUENLOW_COM_TOOL, std::move(arguments));
    }

    // True when the process has ended within the time given.
    static bool waitForEnd(int pid, int milliseconds) {
        // Works as well for a server that the tool started, which is no child of the test and
        // which waitpid would therefore refuse.
        int handle = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        if (handle < 0)
            return true; // already gone
        pollfd entry{handle, POLLIN, 0};
        bool ended = ::poll(&entry, 1, milliseconds) > 0;
        ::close(handle);
        if (ended)
            ::waitpid(pid, nullptr, WNOHANG); // reaps it when it was ours
        return ended;
    }

    // Starts a test server that registers itself as the running object;
    // its pid once it is registered, 0 when it did not start.
    int startRunningServer() {
        int started[2];
        if (::pipe2(started, O_CLOEXEC) != 0)
            return 0;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, started[1], STDOUT_FILENO);
        std::string program = QUENLOW_TEST_SERVER, option = "--running";
        char* argv[] = {program.data(), option.data(), nullptr};
        pid_t server = 0;
        int spawned = ::posix_spawn(&server, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(started[1]);
        if (spawned != 0) {
            ::close(started[0]);
            return 0;
        }
        // Recorded before it is known to be ready, so that TearDown also deals with a server that
        // started but did not report.
        servers_.push_back(server);
        std::string ready;
        pollfd entry{started[0], POLLIN, 0};
        // The line may arrive in pieces, so reads are joined up to the newline; each poll waits up
        // to 10 seconds, and end of file stops the loop early.
        while (ready.find('\n') == std::string::npos && ::poll(&entry, 1, 10000) > 0) {
            char buffer[64];
            ssize_t count = ::read(started[0], buffer, sizeof buffer);
            if (count <= 0)
                break;
            ready.append(buffer, static_cast<std::size_t>(count));
        }
        ::close(started[0]);
        return ready.rfind("ready", 0) == 0 ? server : 0;
    }

    std::filesystem::path folder_;
    std::vector<int> servers_;
};

TEST_F(ComToolProcess, StatementsRunInOrderUntilOneFails) {
    ProgramRun result =
        tool({"--new", "Quenlow.TestServer", "Pid", "Value = 2.5", "Value", "Echo(\"Текст\")", "Child",
              "Echo(Empty)", "Matrix(2, 3)", "Numbers(2, 3)", "Value = Missing", "Value", "Echo(Child.Name)",
              "Fail(-2147467259, \"The server is busy.\")", "Value = 7"});
    std::size_t firstLine = result.out.find('\n');
    ASSERT_NE(firstLine, std::string::npos) << result.error;
    // Statement 1 printed the pid, which differs from run to run. It is cut off and kept for
    // TearDown, and the rest is compared as fixed text.
    int server = std::stoi(result.out.substr(0, firstLine));
    servers_.push_back(server);
    // Nothing is printed for the two assignments and for Echo(Empty). Matrix and Numbers give two
    // rows each, tab-separated. The value set to Missing has status 0x80020004 and prints as Error
    // 4, its low 16 bits.
    EXPECT_EQ(result.out.substr(firstLine + 1), "2.5\n"
                                                "Текст\n"
                                                "(object)\n"
                                                "0.5\t2.5\t4.5\n"
                                                "1.5\t3.5\t5.5\n"
                                                "0.5\t2.5\t4.5\n"
                                                "1.5\t3.5\t5.5\n"
                                                "Error 4\n"
                                                "Quenlow\n");
    EXPECT_EQ(result.error,
              "Statement 12 (Fail(-2147467259, \"The server is busy.\")) failed: The server is busy\n");
    EXPECT_EQ(result.exitCode, 1);
    // Left without a client, the server ends by itself.
    EXPECT_TRUE(waitForEnd(server, 10000));
}

TEST_F(ComToolProcess, FailuresBeforeAnyStatement) {
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string error;
    };
    // Exit code 1 stands for an object that could not be reached, 2 for a wrong command line. In
    // the last row the option takes the identifier as its value and refuses it.
    const Case cases[] = {
        {{"Quenlow.NoSuchServer", "Name"}, 1, "Invalid class string\n"},
        {{"--running", "Quenlow.TestServer", "Name"}, 1, "Operation unavailable\n"},
        {{}, 2, "quenlow-com: no programmatic identifier given\n"},
        {{"--new", "--running", "Quenlow.TestServer"}, 2, "quenlow-com: unexpected option --running\n"},
        {{"--timeout", "0", "Quenlow.TestServer", "Name"}, 2, "quenlow-com: --timeout needs a whole number"},
        {{"--timeout", "Quenlow.TestServer", "Name"}, 2, "quenlow-com: --timeout needs a whole number"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.error);
        ProgramRun result = tool(row.arguments);
        EXPECT_EQ(result.exitCode, row.exitCode);
        // The usage text follows a command line error, so only the start is compared.
        EXPECT_EQ(result.error.substr(0, row.error.size()), row.error);
        EXPECT_EQ(result.out, "");
    }
}

TEST_F(ComToolProcess, HelpEndsWithANewLine) {
    ProgramRun result = tool({"--help"});
    EXPECT_EQ(result.exitCode, 0);
    ASSERT_FALSE(result.out.empty());
    EXPECT_EQ(result.out.back(), '\n');
    EXPECT_NE(result.out.find("--timeout SECONDS"), std::string::npos);
    EXPECT_EQ(result.error, "");
}

TEST_F(ComToolProcess, ACallThatOutlastsTheTimeoutFailsNamingTheStatementAndTheWait) {
    const auto start = std::chrono::steady_clock::now();
    ProgramRun result =
        tool({"--new", "--timeout", "1", "Quenlow.TestServer", "Pid", "Sleep(30000)", "Name"});
    const auto took = std::chrono::steady_clock::now() - start;
    std::size_t firstLine = result.out.find('\n');
    ASSERT_NE(firstLine, std::string::npos) << result.error;
    int server = std::stoi(result.out.substr(0, firstLine));
    // Sleep gave no output, and Name, which comes after the failure, printed nothing either.
    EXPECT_EQ(result.out.substr(firstLine + 1), "");
    EXPECT_EQ(result.error, "Statement 2 (Sleep(30000)) failed: the server did not answer within 1 second\n");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_GE(took, std::chrono::seconds(1));
    // Far below the 30 seconds of the Sleep, so passing shows that the tool gave up on the call.
    EXPECT_LT(took, std::chrono::seconds(10));
    // Still asleep: ended here rather than waited for.
    ::kill(server, SIGKILL);
    EXPECT_TRUE(waitForEnd(server, 10000));
}

TEST_F(ComToolProcess, RunningInstanceComesFirst) {
    struct Case {
        const char* label;
        std::vector<std::string> options;
    };
    const Case cases[] = {{"running else new", {}}, {"running only", {"--running"}}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        int server = startRunningServer();
        ASSERT_NE(server, 0);
        std::vector<std::string> arguments = row.options;
        arguments.insert(arguments.end(), {"Quenlow.TestServer", "Pid"});
        ProgramRun result = tool(arguments);
        // The pid is that of the server started here, so a match shows that the tool joined it
        // instead of creating another.
        EXPECT_EQ(result.out, std::to_string(server) + "\n") << result.error;
        // A server started to be the running object serves until told to end.
        tool({"--running", "Quenlow.TestServer", "Exit(0)"});
        EXPECT_TRUE(waitForEnd(server, 10000));
    }
}

} // namespace
