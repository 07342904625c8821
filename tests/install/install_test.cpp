// Installs the build into a temporary prefix and runs the installed
// programs: the layout, the links, the registry written by the installed
// servers with paths relative to it, and a tree moved after installation.

#include "tests/support/wait.h"

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// mkdtemp writes the folder's final name over the six X's, so it needs the string's own writable
// buffer, and the pattern then holds the path to return. A failure throws, so no caller goes on
// with a folder that is not there.
fs::path makeTemporaryFolder(const char* name) {
    std::string pattern = (fs::temp_directory_path() / name).string() + ".XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    return pattern;
}

// Wraps text as one shell word. Between single quotes only the quote itself is special, so each
// one closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char character : text)
        out += character == '\'' ? std::string("'\\''") : std::string(1, character);
    return out + "'";
}

// An exit code of -1 means there was none to read: the pipe did not open, or the shell was ended
// by a signal.
struct Outcome {
    int exitCode = -1;
    std::string output;
};

// Runs a shell command line, its error output folded into its output.
Outcome run(const std::string& commandLine) {
    Outcome outcome;
    FILE* pipe = ::popen((commandLine + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return outcome;
    std::array<char, 4096> buffer{};
    // Reading to the end of the output before pclose lets the command write all it has; closing
    // earlier could end it with a broken pipe and change its exit code.
    while (std::size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe))
        outcome.output.append(buffer.data(), read);
    const int status = ::pclose(pipe);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

// A file that cannot be opened gives an empty string, so the checks on its text fail and no
// exception is thrown.
std::string contentsOf(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits until no server has an entry left in the running-object table.
bool runningObjectTableEmpties(const fs::path& runtime) {
    return testsupport::waitFor(
        [&] {
            // A folder that cannot be read, for instance because it does not exist, counts as
            // empty. is_empty must stand on the left, as it sets the error that the right side
            // tests.
            std::error_code error;
            return fs::is_empty(runtime / "quenlow-com", error) || error;
        },
        10000);
}

// One installation for the whole suite: installing takes a while.
class InstallTest : public ::testing::Test {
protected:
    // The prefix is a folder inside the base, so tests can rename the tree, or parts of it, to
    // places beside it on the same file system. The outcome is only stored here; the constructor
    // checks it.
    static void SetUpTestSuite() {
        base_ = new fs::path(makeTemporaryFolder("quenlow-install"));
        prefix_ = new fs::path(*base_ / "prefix");
        installOutcome_ =
            new Outcome(run(quoted(QUENLOW_CMAKE_COMMAND) + " --install " + quoted(QUENLOW_BUILD_FOLDER) +
                            " --prefix " + quoted(prefix_->string())));
    }
    static void TearDownTestSuite() {
        // Removing the base takes the prefix with it, and also a moved tree or registry that a
        // broken-off test did not put back.
        std::error_code ignored;
        fs::remove_all(*base_, ignored);
        delete installOutcome_;
        delete prefix_;
        delete base_;
    }

    InstallTest() : runtime_(makeTemporaryFolder("quenlow-install-runtime")) {
        ::chmod(runtime_.c_str(), 0700);
        // A failed installation fails each test with the installer's output. It is EXPECT because
        // the return inside ASSERT does not compile in a constructor.
        EXPECT_EQ(installOutcome_->exitCode, 0) << installOutcome_->output;
    }
    ~InstallTest() override {
        // A Word a failed check left behind is ended by its process id.
        std::error_code error;
        // With an error code given, a missing folder yields an empty range, so a test that started
        // no server passes through here quietly.
        for (const auto& entry : fs::directory_iterator(runtime_ / "quenlow-com", error)) {
            const std::string name = entry.path().filename().string();
            // The process id is what follows the last dot: a name ending in ".4321" gives 4321.
            // Text that is no number gives 0, which must not reach kill, since process id 0 stands
            // for the test's own process group.
            if (auto dot = name.rfind('.'); dot != std::string::npos)
                if (int pid = std::atoi(name.c_str() + dot + 1); pid > 0)
                    ::kill(pid, SIGKILL);
        }
        std::error_code ignored;
        fs::remove_all(runtime_, ignored);
    }

    // The installed quenlow-com under `prefix`, with a runtime folder of this
    // test's own and no registry named: it uses the one beside itself.
    Outcome runClient(const fs::path& prefix, const std::string& statements,
                      const std::string& progId = "Word.Application.10") {
        // The statements go into the command line as they are, so that one string can carry
        // several. A caller must quote each statement that has blanks, parentheses or quotes of
        // its own.
        return run("env -u QUENLOW_COM_REGISTRY XDG_RUNTIME_DIR=" + quoted(runtime_.string()) +
                   " QT_QPA_PLATFORM=offscreen " + quoted((prefix / "bin" / "quenlow-com").string()) +
                   " --new " + progId + " " + statements);
    }

    // Pointers, so that the folders and the outcome are made and removed in the suite's hooks and
    // not during static initialization and exit. The tests share them, so a test that changes the
    // tree must restore it.
    static fs::path* base_;
    static fs::path* prefix_;
    static Outcome* installOutcome_;
    fs::path runtime_;
};

fs::path* InstallTest::base_ = nullptr;
fs::path* InstallTest::prefix_ = nullptr;
Outcome* InstallTest::installOutcome_ = nullptr;

TEST_F(InstallTest, LaysOutProgramsLinksSamplesRegistryAndDesktopEntry) {
    const fs::path folder = *prefix_ / "lib" / "quenlow";
    for (const char* program : {"quenlow", "quenlow-word", "quenlow-excel", "quenlow-com"}) {
        SCOPED_TRACE(program);
        EXPECT_EQ(::access((folder / program).c_str(), X_OK), 0);
        const fs::path link = *prefix_ / "bin" / program;
        // ASSERT, because read_symlink throws on anything that is not a link.
        ASSERT_TRUE(fs::is_symlink(link));
        // The text of the link is compared, not just where it leads: bin/quenlow-word must say
        // ../lib/quenlow/quenlow-word. An absolute link would pass the equivalence check below but
        // break once the tree is moved.
        EXPECT_EQ(fs::read_symlink(link), fs::path("../lib/quenlow") / program)
            << "relative, so a moved tree works";
        EXPECT_TRUE(fs::equivalent(link, folder / program));
    }
    for (const char* sample : {"3.doc", "opit.doc", "tables.doc", "xl.xls", "AtExpl.jpg"}) {
        SCOPED_TRACE(sample);
        EXPECT_TRUE(fs::is_regular_file(folder / sample));
        EXPECT_GT(fs::file_size(folder / sample), 0u);
    }

    // The server paths start from the registry folder: lib/quenlow/registry/../quenlow-word is
    // lib/quenlow/quenlow-word.
    const struct {
        const char* file;
        const char* progId;
        const char* server;
    } classes[] = {
        {"000209FF-0000-0000-C000-000000000046.class", "ProgID=Word.Application.10",
         "LocalServer=../quenlow-word"},
        {"00020906-0000-0000-C000-000000000046.class", "ProgID=Word.Document.10",
         "LocalServer=../quenlow-word"},
        {"00024500-0000-0000-C000-000000000046.class", "ProgID=Excel.Application.10",
         "LocalServer=../quenlow-excel"},
    };
    for (const auto& registration : classes) {
        SCOPED_TRACE(registration.file);
        const std::string text = contentsOf(folder / "registry" / registration.file);
        EXPECT_NE(text.find(registration.progId), std::string::npos) << text;
        // The line end is part of the search, so a longer path that merely begins with the
        // expected one does not match.
        EXPECT_NE(text.find(std::string(registration.server) + "\n"), std::string::npos) << text;
    }

    const std::string entry = contentsOf(*prefix_ / "share" / "applications" / "quenlow.desktop");
    EXPECT_NE(entry.find("[Desktop Entry]\n"), std::string::npos) << entry;
    // Unlike the links, the desktop entry holds absolute paths under the prefix.
    EXPECT_NE(entry.find("Exec=" + (*prefix_ / "bin" / "quenlow").string() + "\n"), std::string::npos)
        << entry;
    EXPECT_NE(entry.find("Path=" + folder.string() + "\n"), std::string::npos) << "where AtExpl.jpg is";
    EXPECT_NE(entry.find("Icon=quenlow\n"), std::string::npos) << entry;
    const std::string icon = contentsOf(*prefix_ / "share" / "pixmaps" / "quenlow.xpm");
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // file begins with the XPM mark.
    EXPECT_EQ(icon.rfind("/* XPM */", 0), 0u);
}

TEST_F(InstallTest, InstalledClientStartsTheInstalledWordThroughTheInstalledRegistry) {
    const fs::path sample = *prefix_ / "lib" / "quenlow" / "3.doc";
    const Outcome outcome =
        runClient(*prefix_, "Documents.Count " + quoted("Documents.Open(\"" + sample.string() + "\")") +
                                " ActiveDocument.Name Documents.Count " + quoted("Quit(SaveChanges:=0)"));
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    // Four of the five statements print a line: no documents, the opened object, its name, then
    // one document. Quit prints nothing. The match is exact, so a stray message on standard error
    // would fail it too.
    EXPECT_EQ(outcome.output, "0\n(object)\n3.doc\n1\n");
    EXPECT_TRUE(runningObjectTableEmpties(runtime_)) << "Word quit";
}

TEST_F(InstallTest, InstalledExcelLoadsItsWindowsFromBesideItselfWhenShown) {
    // The assignment has blanks and needs quoting; the plain member paths do not.
    const Outcome outcome = runClient(*prefix_, quoted("Visible = True") + " Visible Workbooks.Add.Name Quit",
                                      "Excel.Application");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    // The output holds what the off-screen desktop says on standard error too.
    EXPECT_NE(outcome.output.find("True\n"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("Book1\n"), std::string::npos) << outcome.output;
    EXPECT_TRUE(runningObjectTableEmpties(runtime_)) << "Excel quit";
}

TEST_F(InstallTest, MovedTreeStillRuns) {
    const fs::path moved = *base_ / "moved";
    fs::rename(*prefix_, moved);
    const Outcome outcome = runClient(moved, "Documents.Count Visible Quit");
    // The tree goes back before anything is checked, so that the other tests find it at the prefix
    // whatever the outcome here.
    fs::rename(moved, *prefix_);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_EQ(outcome.output, "0\nFalse\n");
    EXPECT_TRUE(runningObjectTableEmpties(runtime_)) << "Word quit";
}

TEST_F(InstallTest, WithoutItsRegistryTheClientReportsTheClassUnknown) {
    const fs::path registry = *prefix_ / "lib" / "quenlow" / "registry";
    const fs::path aside = *base_ / "registry-aside";
    fs::rename(registry, aside);
    const Outcome outcome = runClient(*prefix_, "Documents.Count");
    // Put back before the checks, as the other tests need the registry.
    fs::rename(aside, registry);
    // Exactly 1 shows that the client ran and reported the failure itself: a shell that cannot
    // find the program gives 127, and a signal gives -1 here.
    EXPECT_EQ(outcome.exitCode, 1) << outcome.output;
    EXPECT_NE(outcome.output.find("Invalid class string"), std::string::npos) << outcome.output;
}

} // namespace
