// Selection.Paste reads the desktop's clipboard. Through the wire, the test
// process owns the clipboard and serves it from its message pump while it
// waits for Paste to return; in a window, the person's paste is Word's.
#include "automation/call_by_name.h"
#include "automation/error.h"
#include "platform/com/apartment.h"
#include "platform/vcl/message_pump.h"
#include "servers/word/application.h"
#include "servers/word/document.h"
#include "servers/word/document_model.h"
#include "servers/word/program/desktop_clipboard.h"
#include "servers/word/program/document_window.h"
#include "servers/word/program/page_editor.h"
#include "tests/support/test_application.h"
#include "window_fixture.h"
#include "word_fixture.h"
#include "word_sessions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QTextCursor>

namespace wordprogramtest {
namespace {

using automation::call;
using automation::callWithResult;
using automation::get;
using automation::put;

// One flat colour is enough, because the tests look for the picture's character and not for its
// pixels.
QImage sampleImage() {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 160));
    return image;
}

class WordPastesTheDesktopsClipboard : public WordFixture {
protected:
    void SetUp() override {
        WordFixture::SetUp();
        testsupport::application();
        // The pump has to be in place before a test calls Paste: Word asks this process for the
        // clipboard's content while this process is still waiting for Word's answer.
        vcl::installMessagePump();
    }
    void TearDown() override {
        // The pump is taken out before the fixture ends, so it does not stay installed for tests
        // that come after.
        com::setMessagePump(nullptr);
        WordFixture::TearDown();
    }

    // A new document reading "one Picture two", "Picture" selected.
    com::Variant documentWithSelectedWord(const com::Variant& application) {
        // Typing goes to the application's selection, not to a given document, so it relies on the
        // new document being the active one.
        const com::Variant document = callWithResult(get(application, "Documents"), "Add");
        call(get(application, "Selection"), "TypeText", {"one Picture two"});
        // Picture starts at 4, after "one ", and is 7 characters long, hence 4 to 11.
        call(callWithResult(document, "Range", {4, 11}), "Select");
        return document;
    }
};

TEST_F(WordPastesTheDesktopsClipboard, AnImageBecomesAPictureInPlaceOfTheSelection) {
    const com::Variant application = startWord();
    const com::Variant document = documentWithSelectedWord(application);
    QGuiApplication::clipboard()->setImage(sampleImage());

    call(get(application, "Selection"), "Paste");

    EXPECT_EQ(get(callWithResult(document, "Range"), "Text").string(), u"one \u0001 two");
    // The picture takes one character at 4, so the selection then starts behind it at 5.
    EXPECT_EQ(get(get(application, "Selection"), "Start").i4(), 5);
}

TEST_F(WordPastesTheDesktopsClipboard, TextBecomesText) {
    const com::Variant application = startWord();
    const com::Variant document = documentWithSelectedWord(application);
    QGuiApplication::clipboard()->setText(QStringLiteral("Bild"));

    call(get(application, "Selection"), "Paste");

    EXPECT_EQ(get(callWithResult(document, "Range"), "Text").string(), u"one Bild two");
}

TEST_F(WordPastesTheDesktopsClipboard, AnEmptyClipboardFailsWithADescription) {
    const com::Variant application = startWord();
    const com::Variant document = documentWithSelectedWord(application);
    QGuiApplication::clipboard()->clear();

    try {
        call(get(application, "Selection"), "Paste");
        FAIL() << "pasting an empty clipboard succeeded";
    } catch (const automation::Error& error) {
        EXPECT_NE(std::string(error.what()).find("clipboard empty"), std::string::npos) << error.what();
    }
    // The failed paste must leave the selected word alone, so the clipboard has to be found empty
    // before anything is deleted.
    EXPECT_EQ(get(callWithResult(document, "Range"), "Text").string(), u"one Picture two");
}

TEST_F(WordPastesTheDesktopsClipboard, ThePictureTakesThePlaceOfTheLastPictureWord) {
    const com::Variant application = startWord();
    sessions::openDocument(application, samplePath("opit.doc"));
    QGuiApplication::clipboard()->setImage(sampleImage());
    // Read before the paste, since found is an offset into this text and the expected result is
    // built from it.
    const std::u16string before = sessions::documentText(application);
    const int found = sessions::findAndSelect(application);
    ASSERT_GE(found, 0);

    call(get(application, "Selection"), "Paste");

    const std::u16string after = sessions::documentText(application);
    // Seven characters from found on give way to a single U+0001. Comparing the whole text also
    // shows that nothing else in the document changed.
    EXPECT_EQ(after, before.substr(0, found) + u"\u0001" + before.substr(found + 7));
}

TEST_F(WordPastesTheDesktopsClipboard, ThePictureFillsTheFrameThatIsThenPlacedAndSized) {
    const com::Variant application = startWord();
    const com::Variant document = sessions::openDocument(application, samplePath("opit.doc"));
    // The image has to be on the clipboard before the session runs, as it is what ends up in the
    // frame.
    QGuiApplication::clipboard()->setImage(sampleImage());

    sessions::pictureInFrame(application);

    const com::Variant frames = get(document, "Frames");
    ASSERT_EQ(get(frames, "Count").i4(), 1);
    const com::Variant frame = callWithResult(frames, "Item", {1});
    EXPECT_EQ(get(frame, "Width").r4(), 104.0f);
    EXPECT_EQ(get(frame, "Height").r4(), 108.0f);
    EXPECT_EQ(get(frame, "VerticalPosition").r4(), 30.0f);
    EXPECT_EQ(get(frame, "HorizontalPosition").r4(), 50.0f);
    EXPECT_EQ(get(frame, "HorizontalDistanceFromText").r4(), 10.0f);
    EXPECT_EQ(get(frame, "VerticalDistanceFromText").r4(), 10.0f);
    // The frame's text is the picture's character alone, with no leftover of what was framed
    // before.
    EXPECT_EQ(get(get(frame, "Range"), "Text").string(), u"\u0001");
}

class PersonPastesInAWindow : public WindowFixture {
protected:
    // Members are built before this body runs, so the application is handed the address of a
    // finished clipboard object. It reads the desktop's clipboard from within this process,
    // without the wire used above.
    PersonPastesInAWindow() { application->setClipboard(&desktop); }
    wordprogram::DesktopClipboard desktop;
};

TEST_F(PersonPastesInAWindow, ThePastedImageBecomesAPictureOfTheDocument) {
    com::Variant document;
    serve([&] {
        put(word(), "Visible", true);
        document = callWithResult(get(word(), "Documents"), "Add");
        call(get(word(), "Selection"), "TypeText", {"before after"});
        // An empty range at 6, between "before" and the space, so the paste inserts without
        // replacing anything.
        call(callWithResult(document, "Range", {6, 6}), "Select");
    });
    QGuiApplication::clipboard()->setImage(sampleImage());

    // Pastes through the window's editor and not through Selection.Paste; the checks then look at
    // both sides, the document's text by automation and the editor's own cursor.
    onlyWindow().editor().paste();

    EXPECT_EQ(get(callWithResult(document, "Range"), "Text").string(), u"before\u0001 after");
    // The cursor belongs behind the new character: 6 + 1 = 7.
    EXPECT_EQ(onlyWindow().editor().textCursor().position(), 7) << "the window did not follow the paste";
}

} // namespace
} // namespace wordprogramtest
