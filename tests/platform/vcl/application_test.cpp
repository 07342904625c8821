/*
 * Checks how the application names itself and how it reports an exception that leaves an event
 * handler. The title is worked out from the executable's file name and becomes the caption of the
 * error box. A form whose button throws a chosen message drives the rest: a click runs the
 * handler, the exception becomes a message box, and a watch created before the click records what
 * was shown. The text rules are tested both directly and through the box.
 */
#include "platform/vcl/button.h"
#include "platform/vcl/events.h"
#include "platform/vcl/form.h"
#include "tests/support/test_application.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <iterator>
#include <stdexcept>

namespace {

using testsupport::application;

TEST(Title, IsTheFileNameCutAtTheFirstDotWithTheRestInLowerCase) {
    struct Case {
        const char* fileName;
        const char* title;
    };
    // The directory goes first, so the dots in "dir.with.dots/Tool" do not cut the name. The first
    // character is kept as it is: "quenlow" stays in lower case while "QUENLOW" becomes "Quenlow".
    const Case cases[] = {
        {"quenlow", "quenlow"},         {"Quenlow", "Quenlow"},
        {"QUENLOW", "Quenlow"},         {"/usr/local/bin/QuenLow.bin", "Quenlow"},
        {"Project1.exe", "Project1"},   {"My.Program.exe", "My"},
        {"dir.with.dots/Tool", "Tool"}, {".hidden", ""},
        {"ÄBÇDÉ.x", "Äbçdé"},           {"", ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.fileName);
        EXPECT_EQ(vcl::titleFromFileName(QString::fromUtf8(row.fileName)).toStdString(), row.title);
    }
}

TEST(Title, OfTheRunningProgramComesFromItsExecutable) {
    EXPECT_EQ(application().title(), vcl::titleFromFileName(QFileInfo("/proc/self/exe").symLinkTarget()));
    EXPECT_EQ(application().title(), QStringLiteral("platform_vcl_tests"));
}

// A form whose button's handler fails the first times it is clicked.
class FailingForm : public vcl::Form {
public:
    FailingForm() : vcl::Form(200, 100, "Failing") {
        button = new vcl::Button(this, "Button1", {10, 10, 100, 20}, "Fail");
        vcl::onClick(button, this, &FailingForm::ButtonClick);
    }
    void ButtonClick(QObject* sender) {
        senders.push_back(sender);
        // Counts down on every click: with failures at 1 the first click throws and the second,
        // seeing 0, succeeds.
        if (failures-- > 0)
            throw std::runtime_error(message);
        succeeded = true;
    }

    vcl::Button* button;
    std::vector<QObject*> senders;
    int failures = 1;
    std::string message = "Cannot open file \"3.doc\"";
    bool succeeded = false;
};

TEST(ErrorBoxText, FullStopAppendedAfterCharactersSortingAfterIt) {
    struct Case {
        std::string message;
        std::string shown;
    };
    // The last character alone decides: one that sorts after '.' gets a full stop, one that sorts
    // before it or is '.' itself does not. An empty message has no last character and stays empty.
    const Case cases[] = {
        {"Error", "Error."},   {"Error.", "Error."},           {"Error!", "Error!"}, // '!' sorts before '.'
        {"Done -", "Done -"},                                                        // '-' sorts before '.'
        {"In C:/", "In C:/."},                                                       // '/' sorts after '.'
        {"Code 1", "Code 1."}, {"(see above)", "(see above)"}, {"Текст", "Текст."},  {"", ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.message);
        EXPECT_EQ(vcl::errorBoxText(row.message), row.shown);
    }
}

TEST(ErrorBox, ShowsTheMessageOfAFailingClickTitledWithTheTitleAndTheWindowGoesOn) {
    FailingForm form;
    form.show();
    testsupport::ErrorBoxWatch seen;
    form.button->click();

    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, application().title());
    // The message ends in a quotation mark, which sorts before '.', so it is shown with nothing
    // added.
    EXPECT_EQ(seen.text.toStdString(), form.message);
    EXPECT_TRUE(seen.critical);
    EXPECT_TRUE(seen.onlyOk);
    // The exception must not leave the application believing that a handler is still running.
    EXPECT_FALSE(application().isRunningHandler());
    EXPECT_TRUE(form.isVisible());

    // The button works again; this time the handler succeeds.
    form.button->click();
    EXPECT_TRUE(form.succeeded);
    ASSERT_EQ(form.senders.size(), 2u);
    EXPECT_EQ(form.senders[0], form.button);
}

TEST(ErrorBox, AppendsAFullStopWhenTheLastCharacterSortsAfterIt) {
    struct Case {
        const char* message;
        const char* shown;
    };
    const Case cases[] = {
        {"Interface not supported", "Interface not supported."},
        {"Invalid class string", "Invalid class string."},
        {"Words: 3", "Words: 3."},
        {"Done.", "Done."},
        {"Count (3)", "Count (3)"},
        {"Stop!", "Stop!"},
        {"Nothing-", "Nothing-"},
    };
    FailingForm form;
    // One failure for each row, so no click in the loop reaches the succeeding branch.
    form.failures = static_cast<int>(std::size(cases));
    form.show();
    for (const Case& row : cases) {
        SCOPED_TRACE(row.message);
        form.message = row.message;
        // Made anew for each row and before the click, so a box seen for an earlier row cannot
        // satisfy this one.
        testsupport::ErrorBoxWatch seen;
        form.button->click();
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.text.toStdString(), row.shown);
        EXPECT_EQ(seen.title, application().title());
        EXPECT_TRUE(seen.critical);
    }
}

TEST(ErrorBox, KeepsUtf8Text) {
    FailingForm form;
    form.message = "Текст: не найден";
    testsupport::ErrorBoxWatch seen;
    // The form has not been shown; click() runs the handler all the same.
    form.button->click();
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, QString::fromUtf8("Текст: не найден."));
}

} // namespace
