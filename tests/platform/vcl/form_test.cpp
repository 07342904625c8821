/*
 * Checks forms and their controls: scaling from design pixels, window frame, placement, painting,
 * tab order, bevel lines and closing. Small forms are built in code, shown, and then measured
 * through Qt's own geometry, palette and rendered images. Positions are given in design pixels and
 * scaled by the resolution passed to the form, so a test can ask for another resolution without a
 * matching screen. The closing tests follow a close handler's chosen action through to hiding or
 * destroying the form, once outside and once inside the application's loop.
 */
#include "platform/vcl/bevel.h"
#include "platform/vcl/button.h"
#include "platform/vcl/edit.h"
#include "platform/vcl/events.h"
#include "platform/vcl/form.h"
#include "tests/support/test_application.h"
#include "tests/support/window_watch.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(Scaling, KeepsDesignPixelsAt96DpiAndScalesInProportionElsewhere) {
    struct Case {
        int value;
        int pixelsPerInch;
        int expected;
    };
    // The value times resolution / 96, rounded to the nearest pixel: 13 * 120 / 96 = 16.25 gives
    // 16, 7 gives 8.75 and so 9. A half goes up, as 10 gives 12.5 and so 13, and -7 gives -8.75
    // and so -9.
    const Case cases[] = {
        {313, 96, 313},  {13, 120, 16},   {7, 120, 9}, {10, 120, 13},
        {336, 144, 504}, {443, 192, 886}, {0, 120, 0}, {-7, 120, -9},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << row.value << " at " << row.pixelsPerInch);
        EXPECT_EQ(vcl::scaled(row.value, row.pixelsPerInch), row.expected);
    }
}

class SmallForm : public vcl::Form {
public:
    explicit SmallForm(int pixelsPerInch = vcl::designPixelsPerInch)
        : vcl::Form(200, 120, "Small", pixelsPerInch) {
        first = new vcl::Button(this, "First", {10, 20, 100, 20}, "First");
        second = new vcl::Button(this, "Second", {10, 50, 100, 20}, "Second");
        edit = new vcl::Edit(this, "Edit", {120, 20, 70, 24}, "text");
    }
    vcl::Button* first;
    vcl::Button* second;
    vcl::Edit* edit;
};

TEST(Form, HasAFixedSizeFrameWithSystemMenuAndMinimiseButNoMaximise) {
    SmallForm form;
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::Window));
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(form.minimumSize(), QSize(200, 120));
    EXPECT_EQ(form.maximumSize(), QSize(200, 120));
    EXPECT_EQ(form.caption(), "Small");
}

TEST(Form, IsCentredOnTheScreenWhenFirstShownOnly) {
    SmallForm form;
    form.show();
    const QRect area = form.screen()->availableGeometry();
    // One pixel of difference is allowed, since halving an odd size or margin rounds.
    EXPECT_LE(std::abs(form.frameGeometry().center().x() - area.center().x()), 1);
    EXPECT_LE(std::abs(form.frameGeometry().center().y() - area.center().y()), 1);

    form.hide();
    // Moved while hidden: showing the form a second time must keep this place and not centre it
    // again.
    form.move(area.topLeft() + QPoint(5, 7));
    form.show();
    EXPECT_EQ(form.pos(), area.topLeft() + QPoint(5, 7));
}

TEST(Form, PaintsTheButtonFaceAndUsesTheSubstitutedFontAtTenPixels) {
    SmallForm form;
    form.show();
    const QColor buttonFace = form.palette().color(QPalette::Button);
    const QImage picture = form.grab().toImage();
    // A point near the bottom right corner that no control covers: the edit ends at x 190 and y
    // 44, the lower button at y 70.
    EXPECT_EQ(picture.pixel(195, 115), buttonFace.rgb());
    EXPECT_EQ(form.palette().color(QPalette::Window), buttonFace);

    for (QWidget* widget : std::initializer_list<QWidget*>{&form, form.first, form.edit}) {
        SCOPED_TRACE(widget->objectName().toStdString());
        EXPECT_EQ(widget->font().family(), QStringLiteral("MS Sans Serif"));
        EXPECT_EQ(widget->font().pixelSize(), 10);
        EXPECT_EQ(widget->font().weight(), QFont::Normal);
        // font() tells what was asked for, QFontInfo what is really used, so the pair shows that
        // the substitution took place.
        EXPECT_EQ(QFontInfo(widget->font()).family(), QStringLiteral("Liberation Sans"));
    }
}

TEST(Form, PlacesControlsAtExactPixelsAndScalesEverythingOffDesignResolution) {
    SmallForm design;
    EXPECT_EQ(design.first->geometry(), QRect(10, 20, 100, 20));
    EXPECT_EQ(design.edit->geometry(), QRect(120, 20, 70, 24));

    // 144 / 96 = 1.5, so the edit at 120, 20 of 70 by 24 becomes 180, 30 of 105 by 36, and the
    // font goes from 10 to 15 pixels.
    SmallForm large(144);
    EXPECT_EQ(large.size(), QSize(300, 180));
    EXPECT_EQ(large.first->geometry(), QRect(15, 30, 150, 30));
    EXPECT_EQ(large.edit->geometry(), QRect(180, 30, 105, 36));
    EXPECT_EQ(large.font().pixelSize(), 15);
}

// The controls the Tab key visits, in order, starting from `from`.
std::vector<QWidget*> tabRing(QWidget* from) {
    std::vector<QWidget*> ring{from};
    // Qt's focus chain is a ring that also holds widgets the Tab key skips, such as the form
    // itself, so those are filtered out and the walk stops on coming back to `from`.
    for (QWidget* next = from->nextInFocusChain(); next != from; next = next->nextInFocusChain()) {
        if (next->focusPolicy() & Qt::TabFocus)
            ring.push_back(next);
    }
    return ring;
}

TEST(Form, TabVisitsTheControlsInTheOrderSetFromTheFirstWhichHasTheFocus) {
    SmallForm form;
    // The edit was created last, so this order cannot be mistaken for the order of creation.
    form.setTabOrder({form.edit, form.second, form.first});
    EXPECT_EQ(tabRing(form.edit), (std::vector<QWidget*>{form.edit, form.second, form.first}));
    EXPECT_EQ(form.tabOrderOf(form.second), 1);
    // Positions count from 0, and a widget outside the order gives -1.
    EXPECT_EQ(form.tabOrderOf(&form), -1);
    form.show();
    EXPECT_EQ(form.focusWidget(), form.edit);
}

TEST(Bevel, DrawsASunkenLineAlongItsTopOrBottomEdge) {
    SmallForm form;
    // The bevels are 7 pixels high, rows 0 to 6. The line takes two rows, dark above light: 0 and
    // 1 at the top, 5 and 6 at the bottom. Row 3 lies clear of both and shows the form's face.
    auto* top = new vcl::Bevel(&form, "Top", {0, 80, 100, 7}, vcl::Bevel::Shape::TopLine);
    auto* bottom = new vcl::Bevel(&form, "Bottom", {100, 80, 100, 7}, vcl::Bevel::Shape::BottomLine);
    form.show();
    const QColor dark = form.palette().color(QPalette::Dark);
    const QColor light = form.palette().color(QPalette::Light);
    const QColor face = form.palette().color(QPalette::Button);
    const QImage topPicture = top->grab().toImage();
    const QImage bottomPicture = bottom->grab().toImage();
    for (int x : {0, 50, 99}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(topPicture.pixel(x, 0), dark.rgb());
        EXPECT_EQ(topPicture.pixel(x, 1), light.rgb());
        EXPECT_EQ(topPicture.pixel(x, 3), face.rgb());
        EXPECT_EQ(bottomPicture.pixel(x, 3), face.rgb());
        EXPECT_EQ(bottomPicture.pixel(x, 5), dark.rgb());
        EXPECT_EQ(bottomPicture.pixel(x, 6), light.rgb());
    }
}

class ClosingForm : public SmallForm {
public:
    ClosingForm() { vcl::onClose(this, &ClosingForm::FormClose); }
    // The action comes in as Hide and is passed by reference; what the handler leaves in it
    // decides what close() does.
    void FormClose(QObject* sender, vcl::CloseAction& action) {
        ++closes;
        EXPECT_EQ(sender, this);
        EXPECT_EQ(action, vcl::CloseAction::Hide);
        action = chosen;
    }
    vcl::CloseAction chosen = vcl::CloseAction::Hide;
    int closes = 0;
};

TEST(Form, ActsOnTheCloseHandlersAction) {
    {
        ClosingForm form;
        form.show();
        form.chosen = vcl::CloseAction::None;
        // None refuses the close, so the same form can be closed again below; the handler has then
        // run twice.
        EXPECT_FALSE(form.close());
        EXPECT_TRUE(form.isVisible());
        form.chosen = vcl::CloseAction::Hide;
        EXPECT_TRUE(form.close());
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.closes, 2);
    }
    // Held by a plain new because the Free action destroys the form itself; an owning pointer
    // would delete it a second time. The QPointer turns null when the form is gone.
    QPointer<ClosingForm> freed = new ClosingForm;
    freed->chosen = vcl::CloseAction::Free;
    freed->show();
    EXPECT_TRUE(freed->close());
    // Destruction may come after close() has returned, so events are run until the pointer is
    // null.
    EXPECT_TRUE(testsupport::waitRunningEvents([&] { return freed.isNull(); }));
}

} // namespace

namespace {

// Freeing the main form ends the loop that runs it; the form lives on until
// its owner destroys it after the loop.
TEST(Form, FreeingTheMainFormEndsTheLoopAndLeavesTheFormToItsOwner) {
    auto mainForm = std::make_unique<ClosingForm>();
    QPointer<ClosingForm> alive(mainForm.get());
    mainForm->chosen = vcl::CloseAction::Free;
    // Fires once the loop is running, so the close happens inside run() and not before it, when
    // there would be no loop to end.
    QTimer::singleShot(0, mainForm.get(), [&] { mainForm->close(); });
    // Bounded: a lost quit ends the loop from here, with a code that fails the test.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(10000);
    EXPECT_EQ(testsupport::application().run(*mainForm), 0);
    EXPECT_EQ(mainForm->closes, 1);
    EXPECT_FALSE(mainForm->isVisible());
    // Carries out deletions still waiting in the queue. If closing had scheduled one for the main
    // form, it would happen here and `alive` would be null, with the unique_ptr left to delete the
    // form again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive.isNull());
}

} // namespace
