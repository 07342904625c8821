/*
 * Tests what can still happen while a click handler is blocked in com::pumpUntilReadable on one
 * end of a socket pair. PumpForm logs its handlers in events, so a test proves its point by the
 * order of the entries: "wait", then what got in, then the answer byte. A test hooks beforeWaiting
 * to queue timers, a close or X events, and one of these later writes the byte that ends the wait.
 * The fixture installs the pump, shows the form and starts a watchdog that answers '!' if nothing
 * else does.
 */
#include "platform/com/apartment.h"
#include "platform/vcl/button.h"
#include "platform/vcl/events.h"
#include "platform/vcl/form.h"
#include "platform/vcl/message_pump.h"
#include "tests/support/test_application.h"
#include "tests/support/window_watch.h"

#include <QAbstractNativeEventFilter>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// A socket pair standing in for a connection to a server: the test writes
// the "answer" to one end; the handler waits on the other.
class SocketPair {
public:
    SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends_), 0); }
    ~SocketPair() {
        ::close(ends_[0]);
        ::close(ends_[1]);
    }
    int waitingEnd() const { return ends_[0]; }
    // One byte fits in the socket's buffer, so this can be called on the very thread that waits on
    // the other end.
    void answer(char byte) const { EXPECT_EQ(::write(ends_[1], &byte, 1), 1); }
    // Takes exactly one byte and would block on an empty socket, so it is called only after the
    // wait has reported the end readable.
    char readAnswer() const {
        char byte = 0;
        EXPECT_EQ(::read(ends_[0], &byte, 1), 1);
        return byte;
    }

private:
    int ends_[2] = {-1, -1};
};

class PumpForm : public vcl::Form {
public:
    PumpForm() : vcl::Form(200, 100, "Pump") {
        waiting = new vcl::Button(this, "Waiting", {10, 10, 80, 20}, "Wait");
        other = new vcl::Button(this, "Other", {100, 10, 80, 20}, "Other");
        vcl::onClick(waiting, this, &PumpForm::WaitingClick);
        vcl::onClick(other, this, &PumpForm::OtherClick);
        vcl::onClose(this, &PumpForm::FormClose);
    }
    void WaitingClick(QObject*) {
        events.push_back("wait");
        if (beforeWaiting)
            beforeWaiting();
        // Set after beforeWaiting has run, so callbacks that check it can tell the wait itself
        // from the preparation before it.
        waitingNow = true;
        com::pumpUntilReadable(connection.waitingEnd());
        waitingNow = false;
        events.push_back(std::string("answer ") + connection.readAnswer());
        // Taken while the handler is still on the stack; a close that got through during the wait
        // would show here as false.
        visibleAtEnd = isVisible();
    }
    void OtherClick(QObject*) { events.push_back("other click"); }
    void FormClose(QObject*, vcl::CloseAction&) { events.push_back("close"); }

    SocketPair connection;
    std::function<void()> beforeWaiting;
    vcl::Button* waiting;
    vcl::Button* other;
    std::vector<std::string> events;
    bool visibleAtEnd = false;
    bool waitingNow = false;
};

class MessagePump : public ::testing::Test {
protected:
    void SetUp() override {
        vcl::installMessagePump();
        form.show();
        // If the pump is broken the answer still comes, marked.
        QObject::connect(&watchdog, &QTimer::timeout, [this] { form.connection.answer('!'); });
        // After 20 seconds the handler logs "answer !", which fails the comparison of events.
        watchdog.setSingleShot(true);
        watchdog.start(20000);
    }
    void TearDown() override { com::setMessagePump(nullptr); }

    // Declared before watchdog, so it is destroyed after it and the timer's lambda cannot run on a
    // form that is gone.
    PumpForm form;
    QTimer watchdog;
};

TEST_F(MessagePump, RunsTimersAndRepaintsWhileAHandlerWaits) {
    int paints = 0;
    struct Probe : QWidget {
        using QWidget::QWidget;
        std::function<void()> painted;
        void paintEvent(QPaintEvent*) override {
            QPainter(this).fillRect(rect(), Qt::red);
            painted();
        }
    };
    auto* probe = new Probe(&form);
    probe->setGeometry(10, 50, 40, 40);
    probe->show();
    ASSERT_TRUE(testsupport::waitRunningEvents([&] { return probe->isVisible(); }));
    bool timerRan = false;
    // The answer comes only once a timer has run and the probe has been
    // painted again, both from inside the wait.
    probe->painted = [&] {
        ++paints;
        // Paints from first showing the probe, or from before the timer ran, must not end the
        // wait; only a repaint within it counts.
        if (timerRan && form.waitingNow)
            form.connection.answer('p');
    };
    form.beforeWaiting = [&] {
        // A zero timer queued by the handler cannot fire until events are run again, which here
        // means inside pumpUntilReadable.
        QTimer::singleShot(0, [&] {
            timerRan = true;
            probe->update();
        });
    };
    form.waiting->click();
    EXPECT_EQ(form.events, (std::vector<std::string>{"wait", "answer p"}));
    EXPECT_TRUE(timerRan);
}

TEST_F(MessagePump, DefersACloseRequestedDuringAHandlerUntilItReturns) {
    QPointer<PumpForm> alive(&form);
    form.beforeWaiting = [&] {
        // Both timers are queued before the wait and are due at once. The close has to come first:
        // the second one asks whether it was deferred and then sends the answer that lets the
        // handler finish.
        QTimer::singleShot(0, &form, [&] { form.close(); });
        QTimer::singleShot(0, &form, [&] {
            form.events.push_back(form.isCloseDeferred() ? "close deferred" : "close not deferred");
            form.connection.answer('a');
        });
    };
    form.waiting->click();
    // "close" after "answer a" shows that FormClose ran once the handler had logged its last
    // entry, yet before click() returned.
    EXPECT_EQ(form.events, (std::vector<std::string>{"wait", "close deferred", "answer a", "close"}));
    EXPECT_TRUE(form.visibleAtEnd);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.isCloseDeferred());
}

// Sends X events to the form's window through Qt's own connection, as the X
// server would deliver a person's click.
class XClick {
public:
    // The connection belongs to Qt and is only borrowed. On a platform other than X11 the
    // interface is null, and available() then returns false.
    XClick() {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        connection_ = x11 != nullptr ? x11->connection() : nullptr;
    }
    bool available() const { return connection_ != nullptr; }

    void click(QWidget* window, QPoint at) {
        for (uint8_t type : {uint8_t(XCB_BUTTON_PRESS), uint8_t(XCB_BUTTON_RELEASE)}) {
            // XCB gives press and release the same layout, so one struct serves for both and only
            // response_type and state differ.
            xcb_button_press_event_t event{};
            event.response_type = type;
            event.detail = 1;
            event.time = XCB_CURRENT_TIME;
            event.root = rootOf(window);
            event.event = static_cast<xcb_window_t>(window->winId());
            event.child = XCB_NONE;
            event.event_x = static_cast<int16_t>(at.x());
            event.event_y = static_cast<int16_t>(at.y());
            const QPoint global = window->mapToGlobal(at);
            event.root_x = static_cast<int16_t>(global.x());
            event.root_y = static_cast<int16_t>(global.y());
            // X reports the buttons held just before the event: none for the press, button 1 for
            // its release.
            event.state = type == XCB_BUTTON_RELEASE ? XCB_BUTTON_MASK_1 : 0;
            event.same_screen = 1;
            // With an empty event mask the server sends the event to the client that created the
            // window, here Qt itself.
            xcb_send_event(connection_, 0, event.event, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&event));
        }
    }

    // A property change on the window: Qt sees its notification after every
    // event sent before it.
    xcb_atom_t touch(QWidget* window) {
        const char name[] = "QUENLOW_TEST_MARK";
        // The length leaves out the terminating zero. Waiting for the reply is a round trip to the
        // server, and the reply must be released with free.
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, sizeof name - 1, name), nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : XCB_NONE;
        free(reply);
        // Replacing a property raises a notification even if the value stays the same. The server
        // handles one connection's requests in order, so this one follows the clicks sent earlier.
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()),
                            atom, XCB_ATOM_STRING, 8, 1, "x");
        xcb_flush(connection_);
        return atom;
    }

private:
    xcb_window_t rootOf(QWidget*) const {
        return xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    xcb_connection_t* connection_ = nullptr;
};

// Calls seen when the property named by atom_ changes. It returns false in each case, so Qt goes
// on handling the event as usual.
class PropertyWatch : public QAbstractNativeEventFilter {
public:
    PropertyWatch(xcb_atom_t& atom, std::function<void()> seen) : atom_(atom), seen_(std::move(seen)) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        // The top bit marks events sent by another client's request and is masked off: 0x9C and
        // 0x1C both count as type 0x1C.
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
            reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == atom_)
            seen_();
        return false;
    }

private:
    // A reference, because the filter is installed while the atom is still XCB_NONE; the handler
    // fills it in later through touch().
    xcb_atom_t& atom_;
    std::function<void()> seen_;
};

TEST_F(MessagePump, TakesNoUserInputWhileAHandlerWaitsAndDeliversItAfterwards) {
    XClick x;
    if (!x.available())
        GTEST_SKIP() << "needs the X11 platform";
    // The click reaches the other button as a person's would, outside a handler.
    x.click(&form, form.other->geometry().center());
    ASSERT_TRUE(testsupport::waitRunningEvents([&] { return form.events.size() == 1; }));
    ASSERT_EQ(form.events, (std::vector<std::string>{"other click"}));
    form.events.clear();

    xcb_atom_t mark = XCB_NONE;
    PropertyWatch watch(mark, [&] {
        if (form.waitingNow)
            form.connection.answer('x');
    });
    qApp->installNativeEventFilter(&watch);
    // The click goes out before the mark. Once the mark is seen and answered, the click has
    // already arrived, so its absence from events shows that it was held back and not merely late.
    form.beforeWaiting = [&] {
        x.click(&form, form.other->geometry().center());
        mark = x.touch(&form);
    };
    form.waiting->click();
    qApp->removeNativeEventFilter(&watch);
    EXPECT_EQ(form.events, (std::vector<std::string>{"wait", "answer x"}));
    // The held click is delivered when events run normally again, as the third entry.
    EXPECT_TRUE(testsupport::waitRunningEvents([&] { return form.events.size() == 3; }));
    EXPECT_EQ(form.events.back(), "other click");
}

} // namespace
