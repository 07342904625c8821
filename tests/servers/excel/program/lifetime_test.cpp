// When quenlow-excel ends by itself: an invisible Excel whose client was
// killed ends; one that was made visible, and so is the person's, stays.

#include "automation/call_by_name.h"
#include "excel_process_fixture.h"
#include "platform/com/unique_fd.h"
#include "platform/typelib/excel_library.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace excelprogramtest {
namespace {

namespace lib = typelib::excel;
using LifetimeTest = ExcelProcessTest;

// A client process holding a new Excel; killed by kill().
class KillableClient {
public:
    // Starts the client with pipes as its standard input and output, then waits for its first
    // line. A failure on the way leaves ready() false, so tests assert it before they look for an
    // Excel.
    explicit KillableClient(bool visible) {
        int output[2], input[2];
        // Close-on-exec keeps these four descriptors out of the client. The copies that dup2 makes
        // do not carry the flag, so the client keeps just its standard input and output.
        if (::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(input, O_CLOEXEC) != 0)
            return;
        com::UniqueFd readEnd(output[0]), writeEnd(output[1]);
        com::UniqueFd inputRead(input[0]);
        // The write end stays open as long as this object lives. Closing it would end the client's
        // input, and the client would leave normally instead of being killed.
        input_.reset(input[1]);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, inputRead.get(), STDIN_FILENO);
        std::string path = EXCEL_CLIENT, option = visible ? "--visible" : "--invisible";
        char* arguments[] = {path.data(), option.data(), nullptr};
        if (::posix_spawn(&pid_, path.c_str(), &actions, nullptr, arguments, environ) != 0)
            pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        // The test's own copy of the write end has to go, or a client that died before its first
        // line would never show up as end of file.
        writeEnd.reset();
        std::string line;
        pollfd entry{readEnd.get(), POLLIN, 0};
        // The line may arrive in pieces, so reading goes on until a newline. The 20 seconds bound
        // each wait for more output, not the whole loop.
        while (pid_ != 0 && line.find('\n') == std::string::npos && ::poll(&entry, 1, 20000) > 0) {
            char buffer[64];
            const ssize_t count = ::read(readEnd.get(), buffer, sizeof buffer);
            if (count <= 0)
                break;
            line.append(buffer, static_cast<std::size_t>(count));
        }
        ready_ = line.rfind("ready", 0) == 0;
    }
    ~KillableClient() { kill(); }

    bool ready() const { return ready_; }
    // Returns once the client is gone and reaped. Clearing pid_ turns the destructor's later call
    // into a no-op after a test has killed the client itself.
    void kill() {
        if (pid_ == 0)
            return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

private:
    pid_t pid_ = 0;
    com::UniqueFd input_;
    bool ready_ = false;
};

TEST_F(LifetimeTest, StartedByActivationItLoadsItsDesktopOnlyOnceItMeasuresText) {
    auto created = newExcel();
    ASSERT_TRUE(created);
    const int pid = *registeredPids().begin();
    const com::Variant excel(created);
    const com::Variant sheet =
        xl::get(xl::method(xl::get(excel, lib::application, "Workbooks"), lib::workbooks, "Add"),
                lib::workbook, "ActiveSheet");
    const com::Variant cell = xl::get(sheet, lib::worksheet, "Range", {com::Variant(u"A1")});
    automation::put(cell, "Value2", "a text wider than the column");
    // These checks have to come before AutoFit, which is the first call here that measures text.
    for (const char* library : {"quenlow-excel-desktop.so", "libQt6Gui.so", "libQt6Widgets.so"})
        EXPECT_FALSE(testsupport::hasMapped(pid, library))
            << library << " in an invisible Excel that measured nothing";
    xl::method(xl::get(cell, lib::range, "Columns"), lib::range, "AutoFit");
    EXPECT_GT(xl::get(cell, lib::range, "ColumnWidth").r8(), 8.43) << "measured in the grid's font";
    EXPECT_TRUE(testsupport::hasMapped(pid, "quenlow-excel-desktop.so"));
    EXPECT_FALSE(xl::get(excel, lib::application, "Visible").boolean());
}

TEST_F(LifetimeTest, AnInvisibleExcelWhoseClientWasKilledEndsByItself) {
    KillableClient client(false);
    ASSERT_TRUE(client.ready());
    // The client activated this Excel, so the test learns its process id from the running-object
    // table. The scan also notes it for teardown, should it outlive the test.
    const std::set<int> excels = registeredPids();
    ASSERT_EQ(excels.size(), 1u);
    const int pid = *excels.begin();
    ASSERT_TRUE(isRunning(pid));

    client.kill();
    EXPECT_TRUE(waitForExit(pid, 20000)) << "no orphaned spreadsheet process";
}

TEST_F(LifetimeTest, AVisibleExcelOutlivesItsKilledClient) {
    KillableClient client(true);
    ASSERT_TRUE(client.ready());
    const std::set<int> excels = registeredPids();
    ASSERT_EQ(excels.size(), 1u);
    const int pid = *excels.begin();

    // The count is taken while the client still lives, as the baseline that the drop after the
    // kill is measured against.
    const int sockets = socketCount(pid);
    client.kill();
    // Once Excel has closed its end of the dead client's connection it has
    // made up its mind: a later call's answer means it chose to stay.
    ASSERT_TRUE(waitForFewerSockets(pid, sockets, 20000));
    auto running = runningExcel();
    ASSERT_TRUE(running);
    com::Variant visible;
    ASSERT_EQ(running->Invoke(lib::application.idOf("Visible"), com::IID_NULL, 0, com::DISPATCH_PROPERTYGET,
                              {}, &visible, nullptr, nullptr),
              com::S_OK);
    EXPECT_EQ(visible.boolean(), com::VARIANT_TRUE);
    EXPECT_TRUE(isRunning(pid));

    // Made invisible again, it is no one's but its clients': it ends when
    // the last one goes.
    com::DispParams hide;
    hide.args = {com::Variant(false)};
    // A property put passes its new value as an argument named DISPID_PROPERTYPUT, so the single
    // entry in args needs this single id.
    hide.namedIds = {com::DISPID_PROPERTYPUT};
    ASSERT_EQ(running->Invoke(lib::application.idOf("Visible"), com::IID_NULL, 0, com::DISPATCH_PROPERTYPUT,
                              hide, nullptr, nullptr, nullptr),
              com::S_OK);
    // The test is a client too while it holds this pointer, so the reference must go before Excel
    // can be expected to end.
    running = nullptr;
    EXPECT_TRUE(waitForExit(pid, 20000));
}

} // namespace
} // namespace excelprogramtest
