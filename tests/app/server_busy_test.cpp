// A click whose server stops answering: after the pump's delay the user is
// asked, in the server-busy box, whether to go on waiting; Retry waits again,
// Cancel ends the handler through the error box like any failed call.

#include "automation/call_by_name.h"
#include "automation/ole_object.h"
#include "platform/com/apartment.h"
#include "platform/vcl/button.h"
#include "platform/vcl/events.h"
#include "platform/vcl/form.h"
#include "platform/vcl/message_pump.h"
#include "tests/support/private_runtime.h"
#include "tests/support/processes.h"
#include "tests/support/test_application.h"
#include "tests/support/wait.h"
#include "tests/support/window_watch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace {

// SetUp hands this to the message pump, and the tests use it as the lower bound for the times of
// the boxes, so a change here moves both sides together.
constexpr auto busyDelay = std::chrono::milliseconds(300);

// A window whose click handler makes one blocking call to the server. The handler catches nothing,
// so a failed call leaves it as an exception before answered is set.
class CallingForm : public vcl::Form {
public:
    explicit CallingForm(com::Variant server) : vcl::Form(200, 100, "Calling"), server_(std::move(server)) {
        button = new vcl::Button(this, "Button1", {10, 10, 80, 20}, "Name");
        vcl::onClick(button, this, &CallingForm::Button1Click);
    }
    void Button1Click(QObject*) {
        name = automation::get(server_, "Name");
        answered = true;
    }
    vcl::Button* button;
    com::Variant name;
    bool answered = false;

private:
    com::Variant server_;
};

// Answers the boxes that come up, in turn: the server-busy box with the
// buttons given, any other box with OK.
class BoxAnswers {
public:
    // In the tests click() returns only when the handler has ended, so the test body cannot answer
    // the boxes. This timer does it, run by the event processing that goes on inside the waiting
    // call and inside the open box.
    explicit BoxAnswers(std::vector<QMessageBox::StandardButton> busyAnswers)
        : answers_(std::move(busyAnswers)) {
        clock_.start();
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible())
                return;
            // busyShown is both the count of boxes answered and the index of the next answer. With
            // Retry and Cancel given it goes 0, 1, 2, and the size test keeps it from reading
            // answers_[2].
            if (box->objectName() == QStringLiteral("ServerBusyBox") && busyShown < answers_.size()) {
                busyTitles.push_back(box->windowTitle().toStdString());
                busyTexts.push_back(box->text().toStdString());
                busyShownAt.push_back(clock_.elapsed());
                box->button(answers_[busyShown++])->click();
            } else if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
                errorTexts.push_back(box->text().toStdString());
                ok->click();
            }
        });
        timer_.start();
    }
    // Leaves each box open that long before answering it.
    void delay(std::chrono::milliseconds open) { delay_ = open; }
    std::size_t busyShown = 0;
    std::vector<std::string> busyTitles, busyTexts, errorTexts;
    std::vector<qint64> busyShownAt;

private:
    std::vector<QMessageBox::StandardButton> answers_;
    QElapsedTimer clock_;
    QTimer timer_;
    std::chrono::milliseconds delay_{0};
    std::optional<qint64> seenAt_;
};

class ServerBusy : public ::testing::Test {
protected:
    void SetUp() override {
        // The inner quotes keep a path with blanks one shell word. A failure here ends only SetUp;
        // TearDown still runs, which is why pid_ and apartment_ start with values that mean there
        // is nothing to undo.
        ASSERT_EQ(std::system((std::string("'") + QUENLOW_TEST_SERVER + "' --regserver").c_str()), 0);
        apartment_ = com::succeeded(com::CoInitialize());
        vcl::installMessagePump(busyDelay);
        server_ = automation::createOleObject(u"Quenlow.TestServer");
        pid_ = automation::get(server_, "Pid").i4();
    }
    void TearDown() override {
        // The pump goes first, so that server_ is released further down, with its process already
        // killed, without the pump in place.
        com::setMessagePump(nullptr);
        // Matters after a SetUp that ended early: kill with pid 0 would signal the test's own
        // process group. SIGKILL also ends a process still held by SIGSTOP.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            testsupport::waitFor([this] { return testsupport::processEnded(pid_); }, 5000);
        }
        // Released before CoUninitialize, because an interface pointer must not outlive its
        // apartment.
        server_ = com::Variant();
        if (apartment_)
            com::CoUninitialize();
    }

    // Declared first, so it is constructed before the members below and before SetUp registers the
    // server, and destroyed after them.
    testsupport::PrivateRuntime runtime_{
        (std::filesystem::temp_directory_path() / "quenlow-server-busy.XXXXXX").string()};
    com::Variant server_;
    int pid_ = 0;
    bool apartment_ = false;
};

TEST_F(ServerBusy, RetryWaitsAgainAndCancelEndsTheClickWithTheCancelMessage) {
    CallingForm form(server_);
    form.show();
    BoxAnswers answers({QMessageBox::Retry, QMessageBox::Cancel});
    // A stopped process stays alive but answers nothing, so the call gets neither a result nor a
    // failure from it. It is resumed only after the click has returned, so the server's answer
    // cannot be what ended the handler.
    ASSERT_EQ(::kill(pid_, SIGSTOP), 0);
    QElapsedTimer clock;
    clock.start();
    form.button->click();
    const qint64 waited = clock.elapsed();
    ::kill(pid_, SIGCONT);

    EXPECT_FALSE(form.answered);
    ASSERT_EQ(answers.busyShown, 2u);
    EXPECT_EQ(answers.busyTitles[0], testsupport::application().title().toStdString());
    EXPECT_NE(answers.busyTexts[0].find("The other program, quenlow-test-server, is not answering."),
              std::string::npos)
        << answers.busyTexts[0];
    // Each box comes after the delay, the second one counted from Retry
    // (give or take the watch's 10 ms turns).
    EXPECT_GE(answers.busyShownAt[0], busyDelay.count());
    // The bound is 300 - 20 = 280 ms. If Retry did not start a new wait, the box would be back
    // within a few turns of the timer.
    EXPECT_GE(answers.busyShownAt[1] - answers.busyShownAt[0], busyDelay.count() - 20);
    EXPECT_LT(waited, 10000);
    EXPECT_EQ(answers.errorTexts, std::vector<std::string>{"Call was canceled by the message filter."});

    // The window goes on: once the server answers again, so does the click.
    form.button->click();
    EXPECT_TRUE(form.answered);
    EXPECT_EQ(form.name, com::Variant(u"Quenlow"));
}

// What the window manager's close button sends, through Qt's own connection.
void askToClose(QWidget* window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr);
    xcb_connection_t* connection = x11->connection();
    auto atom = [connection](const char* name) {
        // The 0 asks for the atom to be created if the X server does not have it yet. Without a
        // reply the result is XCB_NONE; a reply is allocated with malloc, so it goes back through
        // free, which also takes null.
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t result = reply != nullptr ? reply->atom : XCB_NONE;
        free(reply);
        return result;
    };
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window->winId());
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    // xcb only queues the request; without the flush it could stay in the output buffer.
    xcb_flush(connection);
}

TEST_F(ServerBusy, TheWindowClosedWhileItWaitsClosesOnceTheClickHasEnded) {
    for (const bool whileAsking : {false, true}) {
        SCOPED_TRACE(whileAsking ? "closed while the box asks" : "closed before the box");
        CallingForm form(server_);
        form.show();
        ASSERT_TRUE(testsupport::waitRunningEvents([&] { return form.isVisible(); }));
        BoxAnswers answers({QMessageBox::Cancel});
        ASSERT_EQ(::kill(pid_, SIGSTOP), 0);
        // The click blocks, so the request to close has to come from a timer that fires during the
        // wait. In the first round that is at 50 ms, well before the 300 ms delay is over.
        QTimer closing;
        closing.setSingleShot(true);
        QObject::connect(&closing, &QTimer::timeout, [&] { askToClose(&form); });
        closing.start(whileAsking ? busyDelay.count() + 100 : 50);
        if (whileAsking)
            answers.delay(std::chrono::milliseconds(300));
        form.button->click();
        ::kill(pid_, SIGCONT);
        EXPECT_EQ(answers.busyShown, 1u);
        EXPECT_TRUE(testsupport::waitRunningEvents([&] { return !form.isVisible(); }))
            << "the close was lost";
    }
}

TEST_F(ServerBusy, AnAnswerBeforeTheDelayAsksNothing) {
    CallingForm form(server_);
    form.show();
    BoxAnswers answers({});
    form.button->click();
    EXPECT_TRUE(form.answered);
    EXPECT_EQ(answers.busyShown, 0u);
    EXPECT_TRUE(answers.errorTexts.empty());
}

} // namespace
