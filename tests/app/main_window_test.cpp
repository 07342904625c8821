/*
 * Checks the main window as it stands after construction: its frame and icon, the place and state
 * of its controls, its grid, its button connections and its release on closing. The form is built
 * inside the test process and no button is clicked, so no handler runs. Expected sizes are given
 * in unscaled units and passed through the form's own scaling. Tests that look at visibility or
 * focus show the form first, because Qt reports the children of a hidden window as not visible.
 */
#include "app/wdof.h"
#include "platform/vcl/events.h"
#include "tests/support/test_application.h"
#include "tests/support/window_watch.h"

#include <QPointer>
#include <QSet>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using testsupport::application;

// GoogleTest builds a new fixture for each test, so changes to the form, such as the removed
// connections below, do not reach another test. The form is a widget, so the QApplication has to
// exist before the fixture does.
class MainWindow : public ::testing::Test {
protected:
    // Looks a child up by object name and type together, so a control of the wrong class counts as
    // missing. The failure is recorded without ending the test, and the caller has to check for
    // null before using the result.
    template <typename Control> Control* control(const char* name) {
        auto* found = form->findChild<Control*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    int scaled(int value) const { return form->scaled(value); }

    std::unique_ptr<TForm1> form = std::make_unique<TForm1>();
};

TEST_F(MainWindow, IsAFixedWindowOf336By443ClientPixelsTitledQuenlowWithItsOwnIcon) {
    EXPECT_EQ(form->caption(), "Quenlow");
    EXPECT_EQ(form->objectName(), QStringLiteral("Form1"));
    EXPECT_EQ(form->size(), QSize(scaled(336), scaled(443)));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(form->font().pixelSize(), scaled(10));

    const QImage icon = form->windowIcon().pixmap(32, 32).toImage();
    // QIcon may return a smaller pixmap than was asked for, so the size is settled before the
    // loops read fixed coordinates up to 31.
    ASSERT_EQ(icon.size(), QSize(32, 32));
    QSet<QRgb> colours;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Fully transparent pixels are left out, or the background would count as a colour.
            if (qAlpha(icon.pixel(x, y)) != 0)
                colours.insert(icon.pixel(x, y));
        }
    }
    // Two colours rule out a blank or single-colour picture. Sixteen is the upper limit, which
    // shades blended in by smooth scaling could exceed.
    EXPECT_GE(colours.size(), 2);
    EXPECT_LE(colours.size(), 16);
}

TEST_F(MainWindow, HasEveryControlInItsPlaceWithItsCaptionTabOrderAndVisibility) {
    enum class Kind { Button, Bevel, Edit, Image, Grid };
    // One expected control. The caption is compared for buttons and, as the content, for the edit
    // field; the other kinds leave it empty. A tab order of -1 marks a control that is outside the
    // Tab sequence.
    struct Row {
        const char* name;
        Kind kind;
        int left, top, width, height;
        const char* caption;
        int tabOrder;
        bool visible;
    };
    const Row rows[] = {
        {"Button11", Kind::Button, 52, 13, 248, 20, "Launch Word", 11, true},
        {"Bevel4", Kind::Bevel, 33, 39, 286, 7, "", -1, true},
        {"Button1", Kind::Button, 13, 46, 313, 20, "Open document (Word Application)", 0, true},
        {"Button2", Kind::Button, 13, 72, 313, 20, "New doc + table + save doc (OleVariant)", 1, true},
        {"Button4", Kind::Button, 13, 98, 313, 20, "Search and Replace (X-Man to M_A_T_R_I_X)", 2, true},
        {"Button5", Kind::Button, 13, 124, 313, 20, "Page Setup (PageWidth, PageHeight, Orientation, Margin)",
         3, true},
        {"Bevel2", Kind::Bevel, 26, 150, 287, 7, "", -1, true},
        {"Button6", Kind::Button, 13, 156, 202, 20, "Text (Range(a,b), between (a,b))", 4, true},
        {"Edit1", Kind::Edit, 228, 156, 98, 24, "text between (a,b)", 9, true},
        {"Button7", Kind::Button, 13, 182, 313, 20, "Search and select word \"Picture\"", 5, true},
        {"Image1", Kind::Image, 7, 208, 52, 27, "", -1, false},
        {"Button8", Kind::Button, 13, 208, 150, 20, "Pictures 1", 6, true},
        {"Button14", Kind::Button, 176, 208, 150, 20, "Pictures 2 (Frames)", 10, true},
        {"Button9", Kind::Button, 13, 234, 313, 20, "Statistics of document", 7, true},
        {"Button10", Kind::Button, 13, 260, 313, 20, "Table (Rows and Columns)", 8, true},
        {"Bevel3", Kind::Bevel, 7, 286, 325, 7, "", -1, true},
        {"StringGrid1", Kind::Grid, 13, 306, 313, 104, "", 12, true},
        {"Button13", Kind::Button, 13, 416, 150, 20, "To Excel", 13, true},
        {"Button15", Kind::Button, 176, 416, 150, 20, "From Excel", 14, true},
    };
    form->show();
    // One slot for each tab order from 0 to 14 in the table above. A row with a higher number
    // needs a larger vector, since the store below is not range checked.
    std::vector<QWidget*> byTabOrder(15, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget* widget = control<QWidget>(row.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(),
                  QRect(scaled(row.left), scaled(row.top), scaled(row.width), scaled(row.height)));
        EXPECT_EQ(widget->isVisible(), row.visible);
        EXPECT_EQ(form->tabOrderOf(widget), row.tabOrder);
        if (row.tabOrder >= 0)
            byTabOrder[static_cast<std::size_t>(row.tabOrder)] = widget;
        // The lookup above accepted any QWidget, so each branch first confirms the concrete class
        // and then checks what is particular to it.
        switch (row.kind) {
        case Kind::Button:
            ASSERT_NE(qobject_cast<vcl::Button*>(widget), nullptr);
            EXPECT_EQ(qobject_cast<vcl::Button*>(widget)->caption(), row.caption);
            break;
        case Kind::Edit:
            ASSERT_NE(qobject_cast<vcl::Edit*>(widget), nullptr);
            EXPECT_EQ(qobject_cast<vcl::Edit*>(widget)->content(), row.caption);
            break;
        case Kind::Bevel:
            ASSERT_NE(qobject_cast<vcl::Bevel*>(widget), nullptr);
            // The string_view makes this a comparison of text; two char pointers would compare
            // addresses.
            EXPECT_EQ(qobject_cast<vcl::Bevel*>(widget)->shape(), std::string_view(row.name) == "Bevel3"
                                                                      ? vcl::Bevel::Shape::BottomLine
                                                                      : vcl::Bevel::Shape::TopLine);
            break;
        case Kind::Image:
            ASSERT_NE(qobject_cast<vcl::Image*>(widget), nullptr);
            EXPECT_TRUE(qobject_cast<vcl::Image*>(widget)->picture().isEmpty());
            break;
        case Kind::Grid:
            ASSERT_NE(qobject_cast<vcl::StringGrid*>(widget), nullptr);
            break;
        }
    }
    // The Tab key goes round the controls in that order, from Button1.
    EXPECT_EQ(form->focusWidget(), form->Button1);
    // Button1 has tab order 0, so the walk starts there and the loop begins at 1.
    QWidget* current = form->Button1;
    for (std::size_t order = 1; order < byTabOrder.size(); ++order) {
        SCOPED_TRACE(order);
        // Takes at least one step, then passes over widgets that do not accept Tab, such as a
        // bevel. Qt's focus chain is a ring, so the search comes back to the current widget at the
        // latest and cannot run for ever.
        do
            current = current->nextInFocusChain();
        while (!(current->focusPolicy() & Qt::TabFocus));
        EXPECT_EQ(current, byTabOrder[order]);
    }
}

TEST_F(MainWindow, StartsWithAnEmptyFiveByThreeGridAndAHiddenPictureHolder) {
    EXPECT_EQ(form->StringGrid1->gridColumnCount(), 5);
    EXPECT_EQ(form->StringGrid1->gridRowCount(), 3);
    EXPECT_EQ(form->StringGrid1->fixedColumnCount(), 1);
    EXPECT_EQ(form->StringGrid1->fixedRowCount(), 1);
    // The cell accessor takes the column first. The fixed column and row are included, so the
    // headings have to be empty too.
    for (int column = 0; column < 5; ++column) {
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(form->StringGrid1->cell(column, row), "");
    }
    EXPECT_EQ(form->StringGrid1->columnWidth(0), scaled(64));
    EXPECT_EQ(form->StringGrid1->rowHeight(0), scaled(24));
    // Showing the form first makes the next check tell something: before that, the image would be
    // invisible merely because its parent is.
    form->show();
    EXPECT_FALSE(form->Image1->isVisible());
    EXPECT_EQ(form->Image1->width(), scaled(52));
    EXPECT_EQ(form->Image1->height(), scaled(27));
}

TEST_F(MainWindow, WiresEveryButtonToItsHandler) {
    for (vcl::Button* button : {form->Button1, form->Button2, form->Button4, form->Button5, form->Button6,
                                form->Button7, form->Button8, form->Button9, form->Button10, form->Button11,
                                form->Button13, form->Button14, form->Button15}) {
        // Names the button in any failure message, as the loop runs the same check for each.
        SCOPED_TRACE(button->objectName().toStdString());
        // Each click goes to the window; taking the connection away shows it was there.
        EXPECT_TRUE(QObject::disconnect(button, SIGNAL(clicked(bool)), form.get(), nullptr));
    }
}

TEST_F(MainWindow, FreesItselfWhenClosed) {
    // The fixture has to give up ownership, because the window deletes itself and the unique_ptr
    // would delete it a second time. The QPointer turns null when that happens.
    QPointer<TForm1> window = form.release();
    window->show();
    EXPECT_TRUE(window->close());
    // An accepted close does not mean the object is gone already, so events are run until the
    // pointer clears.
    EXPECT_TRUE(testsupport::waitRunningEvents([&] { return window.isNull(); }));
}

} // namespace
