// Word's windows stay on the screen, cascade, and leave the middle of the
// screen, where the client's window is, free while the screen is wide
// enough.
#include "automation/call_by_name.h"
#include "servers/word/program/application_window.h"
#include "servers/word/program/document_window.h"
#include "servers/word/program/window_placement.h"
#include "window_fixture.h"

#include <QGuiApplication>
#include <QScreen>

namespace wordprogramtest {
namespace {

using automation::callWithResult;
using automation::get;
using automation::put;

// Left, top, right and bottom. Added to a client rectangle this gives the outer window: a client
// of 300 by 200 becomes 304 by 228, starting 2 to the left of the client's corner and 26 above it.
const QMargins frame(2, 26, 2, 2);

// A strip 360 wide over the full height. For a screen at 0,0 of 1280x1024 QRect::center().x() is
// 639, so the strip takes columns 459 to 818.
QRect middleOf(const QRect& screen) {
    return QRect(screen.center().x() - 180, screen.top(), 360, screen.height());
}

TEST(WindowPlacement, EveryWindowOfACascadeStaysOnTheScreenAndOffItsMiddleWhenThereIsRoom) {
    struct Case {
        QRect available;
        bool middleFree;
    };
    const Case cases[] = {
        {QRect(0, 0, 1280, 1024), true}, {QRect(0, 0, 1920, 1050), true},
        {QRect(0, 24, 1280, 776), true}, // a panel at the top
        {QRect(0, 0, 1024, 768), false}, // too narrow: the whole screen is used
        {QRect(0, 0, 640, 480), false},
    };
    // Indexes 0 to 11 are tried on each screen, so a cascade that just kept stepping would be
    // caught once it ran over an edge.
    for (const Case& screen : cases)
        for (int index = 0; index < 12; ++index) {
            const QRect client =
                wordprogram::placement(screen.available, wordprogram::documentWindowSize, index, frame);
            // The returned rectangle is the client area; the frame is added back because the whole
            // window has to fit, not just its contents.
            const QRect outer = client.marginsAdded(frame);
            EXPECT_TRUE(screen.available.contains(outer))
                << "window " << index << " at " << outer.x() << "," << outer.y() << " " << outer.width()
                << "x" << outer.height() << " leaves the screen " << screen.available.width() << "x"
                << screen.available.height();
            if (screen.middleFree) {
                EXPECT_FALSE(outer.intersects(middleOf(screen.available)))
                    << "window " << index << " covers the middle of " << screen.available.width() << "x"
                    << screen.available.height();
            }
            // Without a lower bound a placement could pass the checks above by shrinking the
            // window to almost nothing.
            EXPECT_GE(client.width(), 300);
        }
    // Windows cascade: the second is not on top of the first.
    for (const QRect screen : {QRect(0, 0, 1280, 1024), QRect(0, 0, 2560, 1440)}) {
        const QRect first = wordprogram::placement(screen, wordprogram::documentWindowSize, 0, frame);
        const QRect second = wordprogram::placement(screen, wordprogram::documentWindowSize, 1, frame);
        EXPECT_NE(first.topLeft(), second.topLeft()) << screen.width() << "x" << screen.height();
    }
    // Where there is room, the window has the size it asks for.
    EXPECT_EQ(
        wordprogram::placement(QRect(0, 0, 2560, 1440), wordprogram::documentWindowSize, 0, frame).size(),
        wordprogram::documentWindowSize);
}

class WindowsOnTheScreen : public WindowFixture {};

TEST_F(WindowsOnTheScreen, DocumentWindowsAndTheEmptyWindowAreInsideTheFreeArea) {
    // Read from the running platform, so the checks below follow whatever screen the test gets.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    serve([&] { put(word(), "Visible", true); });
    ASSERT_NE(windows.applicationWindow(), nullptr);
    EXPECT_TRUE(available.contains(windows.applicationWindow()->geometry()));

    serve([&] {
        for (int count = 0; count < 6; ++count)
            callWithResult(get(word(), "Documents"), "Add");
    });
    // Stops here on a wrong count, since elements 0 and 1 are read below.
    ASSERT_EQ(windows.documentWindows().size(), 6u);
    for (wordprogram::DocumentWindow* window : windows.documentWindows()) {
        EXPECT_TRUE(available.contains(window->geometry())) << window->windowTitle().toStdString();
        // geometry() leaves the frame out, so this looks at the client area alone. With a width of
        // 1180 starting at 0 the strip begins at column 409; on narrower screens the windows may
        // cover it.
        if (available.width() >= 1180) {
            EXPECT_FALSE(window->geometry().intersects(middleOf(available)))
                << window->windowTitle().toStdString();
        }
    }
    EXPECT_NE(windows.documentWindows()[0]->geometry().topLeft(),
              windows.documentWindows()[1]->geometry().topLeft());
}

} // namespace
} // namespace wordprogramtest
