/*
 * Runs the built program as a separate process and works it from outside, through an X connection
 * of the test's own. StartedProgram spawns and reaps the process, while Display finds its windows
 * by process id and title and sends them clicks and close requests. The waits for windows
 * alternate between a search and a sleep until the display reports an event, and each has a
 * deadline, so a program that hangs fails the test. A Display is created before the program
 * starts, so that it is already listening when the first window appears.
 */
#include "tests/support/private_runtime.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child
// starts with the test's environment as it is at that moment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A connection of the test's own to the display the program shows on.
class Display {
public:
    Display() : connection_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        // Selected on the root window, substructure events report top-level windows being created,
        // mapped, unmapped or destroyed, which is what wakes waitForEvent.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection_, root_->root, XCB_CW_EVENT_MASK, &mask);
        // xcb buffers requests, so without the flush the selection might reach the server only
        // later.
        xcb_flush(connection_);
    }
    ~Display() { xcb_disconnect(connection_); }
    bool ok() const { return xcb_connection_has_error(connection_) == 0; }
    int screenWidth() const { return root_->width_in_pixels; }
    int screenHeight() const { return root_->height_in_pixels; }

    xcb_atom_t atom(const char* name) {
        // The 0 asks the server to create an atom that does not exist yet, so XCB_NONE comes back
        // only when the request fails.
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t result = reply != nullptr ? reply->atom : XCB_NONE;
        free(reply);
        return result;
    }

    std::vector<uint8_t> property(xcb_window_t window, xcb_atom_t name) {
        // The length of 1024 counts 32-bit units, so up to 4096 bytes are read. A property that is
        // not set, or a window that is gone, gives an empty vector.
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
            nullptr);
        std::vector<uint8_t> bytes;
        if (reply != nullptr) {
            const auto* data = static_cast<const uint8_t*>(xcb_get_property_value(reply));
            bytes.assign(data, data + xcb_get_property_value_length(reply));
        }
        free(reply);
        return bytes;
    }

    // The mapped top-level window of process `pid` titled `title` (any
    // title when empty), other than `besides`; only `only` when given.
    std::optional<xcb_window_t> findWindow(pid_t pid, const std::string& title,
                                           xcb_window_t besides = XCB_NONE, xcb_window_t only = XCB_NONE) {
        std::optional<xcb_window_t> found;
        // Lists the root's direct children only, so the program's windows have to be placed there
        // and not inside a window manager's frame.
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_->root), nullptr);
        if (tree == nullptr)
            return found;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int index = 0; index < xcb_query_tree_children_length(tree) && !found; ++index) {
            const std::vector<uint8_t> owner = property(children[index], atom("_NET_WM_PID"));
            // The process id is one 32-bit value. The size is tested first, so a window without
            // the property is skipped before anything is read from the empty vector.
            if (owner.size() != 4 ||
                *reinterpret_cast<const uint32_t*>(owner.data()) != static_cast<uint32_t>(pid))
                continue;
            const std::vector<uint8_t> name = property(children[index], atom("_NET_WM_NAME"));
            if ((!title.empty() && std::string(name.begin(), name.end()) != title) ||
                children[index] == besides || (only != XCB_NONE && children[index] != only))
                continue;
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                connection_, xcb_get_window_attributes(connection_, children[index]), nullptr);
            // Viewable leaves out windows that are created but not shown yet, and lets
            // waitUntilGone treat a hidden window like a destroyed one. The reply is null if the
            // window vanished after the tree was listed.
            if (attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                found = children[index];
            free(attributes);
        }
        free(tree);
        return found;
    }

    // Waits until something happens on the display or the deadline passes.
    bool waitForEvent(Clock::time_point deadline) {
        // Requests still in the buffer could never bring the event being waited for.
        xcb_flush(connection_);
        for (;;) {
            // The queue is looked at before the socket: xcb may have read events in while fetching
            // a reply, and poll would then see nothing. All queued events are dropped together,
            // since callers search the windows again and do not need the details.
            if (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                free(event);
                while ((event = xcb_poll_for_event(connection_)) != nullptr)
                    free(event);
                return true;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return false;
            // The result is not used. Whether data came, time ran out or a signal interrupted, the
            // loop looks at the queue and the clock again.
            pollfd entry{xcb_get_file_descriptor(connection_), POLLIN, 0};
            ::poll(&entry, 1, static_cast<int>(left));
        }
    }

    // Gives an empty rectangle when the window no longer exists. The position is relative to the
    // parent, which for a top-level window is the screen.
    QRect geometry(xcb_window_t window) {
        xcb_get_geometry_reply_t* reply =
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        QRect result;
        if (reply != nullptr)
            result = QRect(reply->x, reply->y, reply->width, reply->height);
        free(reply);
        return result;
    }

    // A left click at `at` in the window, as the X server delivers a person's.
    void click(xcb_window_t window, QPoint at) {
        // A toolkit needs both halves to see a click. The press structure serves for the release
        // too, as the two events have the same layout.
        for (const uint8_t type : {uint8_t(XCB_BUTTON_PRESS), uint8_t(XCB_BUTTON_RELEASE)}) {
            xcb_button_press_event_t event{};
            event.response_type = type;
            event.detail = 1;
            event.time = XCB_CURRENT_TIME;
            event.root = root_->root;
            event.event = window;
            event.child = XCB_NONE;
            event.event_x = static_cast<int16_t>(at.x());
            event.event_y = static_cast<int16_t>(at.y());
            const QRect placed = geometry(window);
            event.root_x = static_cast<int16_t>(placed.x() + at.x());
            event.root_y = static_cast<int16_t>(placed.y() + at.y());
            // The state describes the buttons as they were just before the event, so button 1
            // counts as held only for the release.
            event.state = type == XCB_BUTTON_RELEASE ? XCB_BUTTON_MASK_1 : 0;
            event.same_screen = 1;
            // With an empty event mask the server delivers the event to the client that created
            // the window, whatever events that client has selected.
            xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&event));
        }
        xcb_flush(connection_);
    }

    // What the window manager's close button sends.
    void askToClose(xcb_window_t window) {
        // A request that the program handles itself, so its normal closing path runs. The first
        // data word names the protocol message and the second carries the time.
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom("WM_PROTOCOLS");
        message.data.data32[0] = atom("WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(connection_);
    }

private:
    xcb_connection_t* connection_;
    // Points into the setup data owned by the connection, so it is valid only until the
    // disconnect.
    xcb_screen_t* root_;
};

// Waits for the child to end, on its process descriptor, until the deadline.
std::optional<int> waitForExit(pid_t child, std::chrono::milliseconds limit) {
    // A process descriptor becomes readable when the process ends, which gives a wait with a time
    // limit; waitpid alone offers none. If the descriptor cannot be opened, only the immediate
    // check below remains.
    const int descriptor = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    if (descriptor >= 0) {
        pollfd entry{descriptor, POLLIN, 0};
        ::poll(&entry, 1, static_cast<int>(limit.count()));
        ::close(descriptor);
    }
    int status = 0;
    // WNOHANG returns 0 while the child is still running, which becomes nullopt. A child that has
    // ended is reaped here, so its status can be fetched only once.
    if (::waitpid(child, &status, WNOHANG) != child)
        return std::nullopt;
    // Follows the shell's convention: an exit with 3 gives 3, and an end by SIGKILL, signal 9,
    // gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The program started in a folder of its own, as a person starts it.
class StartedProgram {
public:
    StartedProgram(const std::string& program, const QString& folder) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The folder change happens in the child before the program is loaded, so a relative
        // program path would be looked up from `folder`. The test's own working folder stays as it
        // is.
        posix_spawn_file_actions_addchdir_np(&actions, folder.toLocal8Bit().constData());
        // The argument list wants writable characters, so the path is copied; the list has to end
        // with a null pointer.
        std::string path = program;
        char* arguments[] = {path.data(), nullptr};
        // posix_spawn returns an error number and may leave the id unset on failure, so -1 is
        // stored for the tests to check.
        if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, arguments, environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~StartedProgram() {
        // Reached with the program still running when an assertion ends a test early. The test for
        // a positive id matters, since kill with -1 would signal every process the user may
        // signal. Waiting afterwards reaps the child.
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            waitForExit(pid_, std::chrono::seconds(5));
        }
    }
    pid_t pid() const { return pid_; }

    // Waits for a window of the program titled `title` (other than
    // `besides`) to be shown.
    std::optional<xcb_window_t> waitForWindow(Display& display, const std::string& title,
                                              xcb_window_t besides = XCB_NONE) {
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        std::optional<xcb_window_t> window;
        // Searches before it sleeps, so a window that is already up is found at once. The deadline
        // covers the whole wait and does not start again with each event.
        while (!(window = display.findWindow(pid_, title, besides)) && display.waitForEvent(deadline)) {
        }
        return window;
    }

    // Waits for `window` of the program to be hidden or gone.
    bool waitUntilGone(Display& display, xcb_window_t window) {
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        // The empty title accepts any, and the last argument narrows the search to this one
        // window, so a changed title does not pass for a closed window.
        while (display.findWindow(pid_, "", XCB_NONE, window))
            if (!display.waitForEvent(deadline))
                return false;
        return true;
    }

    // Waits, a bounded time, for the program to end: its exit code.
    std::optional<int> waitForEnd() {
        std::optional<int> code = waitForExit(pid_, std::chrono::seconds(30));
        // Set only once the child has been reaped. After that the system may give the id to
        // another process, which the destructor must not kill.
        ended_ = code.has_value();
        return code;
    }

private:
    pid_t pid_ = -1;
    bool ended_ = false;
};

TEST(QuenlowProgram, ShowsItsFixedCentredWindowAndEndsWithZeroWhenItIsClosed) {
    Display display;
    ASSERT_TRUE(display.ok());
    QTemporaryDir folder;
    StartedProgram program(QUENLOW_PROGRAM, folder.path());
    ASSERT_GT(program.pid(), 0);
    const std::optional<xcb_window_t> window = program.waitForWindow(display, "Quenlow");
    ASSERT_TRUE(window) << "the window did not appear";

    const QRect placed = display.geometry(*window);
    EXPECT_EQ(placed.size(), QSize(336, 443));
    // One pixel is allowed for rounding. On a screen 1024 wide the window lies at 344 to 679, so
    // its integer centre is 511, while half the screen is 512.
    EXPECT_LE(std::abs(placed.center().x() - display.screenWidth() / 2), 1);
    EXPECT_LE(std::abs(placed.center().y() - display.screenHeight() / 2), 1);
    // A window manager is told it cannot resize the window.
    const std::vector<uint8_t> hints = display.property(*window, display.atom("WM_NORMAL_HINTS"));
    // The size hints are 32-bit words: flags, four words of position and size, then the minimum
    // and maximum width and height. Nine words reach the maximum height at index 8.
    ASSERT_GE(hints.size(), 9 * 4u);
    const auto* sizeHints = reinterpret_cast<const uint32_t*>(hints.data());
    // Bit 0x10 says that the minimum size is set and 0x20 the maximum; without them the four
    // numbers below would not count.
    EXPECT_EQ(sizeHints[0] & 0x30u, 0x30u);
    EXPECT_EQ(sizeHints[5], 336u);
    EXPECT_EQ(sizeHints[6], 443u);
    EXPECT_EQ(sizeHints[7], 336u);
    EXPECT_EQ(sizeHints[8], 443u);

    display.askToClose(*window);
    const std::optional<int> exitCode = program.waitForEnd();
    ASSERT_TRUE(exitCode.has_value()) << "the program did not end";
    EXPECT_EQ(*exitCode, 0);
}

// The process ids of the servers registered as running objects in
// `runtime`'s table ("{class}.pid.cookie").
std::set<int> registeredServers(const std::filesystem::path& runtime) {
    std::set<int> pids;
    std::error_code error;
    // With the error code, a folder that does not exist yet gives an empty result instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(runtime / "quenlow-com", error)) {
        const std::string name = entry.path().filename().string();
        // For "{class}.412.7" the text after the first dot is "412.7", and atoi stops at the next
        // dot, giving 412. A server with several entries appears once in the set.
        if (const std::size_t dot = name.find('.'); dot != std::string::npos)
            if (const int pid = std::atoi(name.c_str() + dot + 1); pid > 0)
                pids.insert(pid);
    }
    return pids;
}

// "From Excel" fails and leaves its Excel held: when xl.xls is not beside the
// program, and after "To Excel" (it attaches to that Excel and fails at
// Activate). Letting go of that Excel when the window is destroyed must not
// keep the program from ending.
TEST(QuenlowProgram, EndsWithZeroWhenClosedAfterAFailedFromExcel) {
    struct Case {
        const char* label;
        bool samplesBeside;
        bool toExcelFirst;
    };
    const Case cases[] = {{"xl.xls missing", false, false}, {"after To Excel", true, true}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        Display display;
        ASSERT_TRUE(display.ok());
        testsupport::PrivateRuntime runtime(
            (std::filesystem::temp_directory_path() / "quenlow-program.XXXXXX").string());
        // Registers the Excel server before the program starts, so that it can be found when a
        // button asks for it. The quotes keep a path with spaces in one piece.
        ASSERT_EQ(std::system((std::string("'") + QUENLOW_EXCEL_PROGRAM + "' --regserver").c_str()), 0);
        // A copy of the program in a folder without its samples, or the one
        // beside them.
        std::filesystem::path executable = QUENLOW_PROGRAM;
        if (!row.samplesBeside) {
            const std::filesystem::path programFolder = runtime.folder() / "program";
            std::filesystem::create_directory(programFolder);
            std::filesystem::copy_file(QUENLOW_PROGRAM, programFolder / "quenlow");
            executable = programFolder / "quenlow";
        }
        std::set<int> servers;
        // Ends the Excel servers however the round is left, including by a failed assertion. It
        // holds a reference, so ids added later are covered. Declared after `runtime` and before
        // `program`, it is destroyed between them: first the program goes, then the servers, then
        // the runtime.
        struct EndServers {
            std::set<int>& pids;
            ~EndServers() {
                for (int pid : pids)
                    ::kill(pid, SIGKILL);
            }
        } endServers{servers};

        StartedProgram program(executable.string(), QString::fromStdString(runtime.folder().string()));
        ASSERT_GT(program.pid(), 0);
        const std::optional<xcb_window_t> window = program.waitForWindow(display, "Quenlow");
        ASSERT_TRUE(window) << "the window did not appear";
        if (row.toExcelFirst) {
            // "To Excel" at 13, 416, 150 x 20; done once its Excel is registered.
            display.click(*window, QPoint(88, 426));
            const auto deadline = Clock::now() + std::chrono::seconds(30);
            // Registration shows up as a file and need not cause any X event, so each wait is cut
            // to 50 milliseconds before the folder is read again.
            while ((servers = registeredServers(runtime.runtime())).empty() && Clock::now() < deadline)
                display.waitForEvent(Clock::now() + std::chrono::milliseconds(50));
            ASSERT_EQ(servers.size(), 1u) << "To Excel left no Excel running";
        }
        // "From Excel" at 176, 416, 150 x 20.
        display.click(*window, QPoint(251, 426));
        // The box is recognized as any window of the program other than the main one, so its title
        // does not matter.
        const std::optional<xcb_window_t> errorBox = program.waitForWindow(display, "", *window);
        ASSERT_TRUE(errorBox) << "no error box";
        display.askToClose(*errorBox);
        ASSERT_TRUE(program.waitUntilGone(display, *errorBox)) << "the error box stayed";
        // Read again because "From Excel" may have started a server of its own, which then has to
        // be ended as well.
        const std::set<int> registered = registeredServers(runtime.runtime());
        servers.insert(registered.begin(), registered.end());

        display.askToClose(*window);
        // The servers are still untouched here, since they are killed only at the end of the
        // round, so the program has to end by itself and not because its Excel went away.
        const std::optional<int> exitCode = program.waitForEnd();
        ASSERT_TRUE(exitCode.has_value()) << "the program did not end";
        EXPECT_EQ(*exitCode, 0);
    }
}

} // namespace
