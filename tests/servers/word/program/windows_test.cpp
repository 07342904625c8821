// The windows of a visible Word, over the object model in the test's own
// process: which windows there are, what they show, and what the person's
// doing in them changes in Word.
#include "automation/call_by_name.h"
#include "servers/word/document.h"
#include "servers/word/document_model.h"
#include "servers/word/layout_units.h"
#include "servers/word/program/application_window.h"
#include "servers/word/program/document_window.h"
#include "servers/word/program/page_editor.h"
#include "tests/support/test_application.h"
#include "tests/support/window_watch.h"
#include "window_fixture.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCursor>
#include <cctype>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace wordprogramtest {
namespace {

using automation::call;
using automation::callWithResult;
using automation::get;
using automation::put;
using testsupport::waitRunningEvents;

class WordWindows : public WindowFixture {
protected:
    com::Variant addDocument() { return callWithResult(get(word(), "Documents"), "Add"); }
    // Reads through the result of windowOf, so call it only for a document that has a window,
    // which means while Word is visible.
    QString title(const wordserver::Document& document) const {
        return windows.windowOf(document)->windowTitle();
    }
    // The object model runs in the test's own process, so the dispatch pointer leads to the
    // document itself and not to a proxy. The cast is unchecked: pass only a variant that holds a
    // document.
    wordserver::Document& documentOf(const com::Variant& document) const {
        return *static_cast<wordserver::Document*>(document.dispatch());
    }
};

TEST_F(WordWindows, OneWindowPerDocumentWhileVisibleAndAnEmptyOneWithoutDocuments) {
    com::Variant first;
    serve([&] { first = addDocument(); });
    EXPECT_TRUE(windows.documentWindows().empty()) << "an invisible Word showed a window";
    EXPECT_EQ(windows.applicationWindow(), nullptr);

    com::Variant second;
    // The first document was added while Word was invisible; it gets its window once this call has
    // been served, as the second does.
    serve([&] {
        put(word(), "Visible", true);
        second = addDocument();
    });
    ASSERT_EQ(windows.documentWindows().size(), 2u);
    EXPECT_EQ(windows.applicationWindow(), nullptr);
    // windowTitle() returns the text as it was set, so Qt's [*] place for the modified mark is
    // still in it.
    EXPECT_EQ(title(documentOf(first)), "Document1[*] - Microsoft Word");
    EXPECT_EQ(title(documentOf(second)), "Document2[*] - Microsoft Word");
    for (auto* window : windows.documentWindows())
        EXPECT_TRUE(window->isVisible());

    serve([&] { call(first, "Close", {0}); });
    ASSERT_EQ(windows.documentWindows().size(), 1u);
    EXPECT_EQ(&onlyWindow().document(), &documentOf(second));

    // A client's Close of the last document leaves the visible Word running with its empty window,
    // unlike a person's closing of the last window.
    serve([&] { call(second, "Close", {0}); });
    EXPECT_TRUE(windows.documentWindows().empty());
    ASSERT_NE(windows.applicationWindow(), nullptr);
    EXPECT_EQ(windows.applicationWindow()->windowTitle(), "Microsoft Word");
    EXPECT_TRUE(windows.applicationWindow()->isVisible());

    // The document added here must not leave a window behind, since Visible is already False when
    // the windows are brought in line.
    serve([&] {
        addDocument();
        put(word(), "Visible", false);
    });
    EXPECT_TRUE(windows.documentWindows().empty()) << "Visible False left a window";
    EXPECT_EQ(windows.applicationWindow(), nullptr);
}

TEST_F(WordWindows, WordsSelectionIsTheWindowsSelectionAndThePersonsSelectionIsWords) {
    com::Variant document;
    serve([&] {
        document = addDocument();
        call(get(word(), "Selection"), "TypeText", {"The quick brown fox"});
        put(word(), "Visible", true);
        call(callWithResult(document, "Range", {4, 9}), "Select");
    });
    wordprogram::PageEditor& editor = onlyWindow().editor();
    EXPECT_EQ(editor.textCursor().selectionStart(), 4);
    EXPECT_EQ(editor.textCursor().selectionEnd(), 9);

    // The person selects "brown".
    QTextCursor cursor = editor.textCursor();
    // The first call sets anchor and position to 10; KeepAnchor then moves only the position,
    // which makes 10 to 15 the selection.
    cursor.setPosition(10);
    cursor.setPosition(15, QTextCursor::KeepAnchor);
    // Made outside serve, so it counts as the person's selection and is passed on to Word.
    editor.setTextCursor(cursor);
    const com::Variant selection = get(word(), "Selection");
    EXPECT_EQ(get(selection, "Text").string(), u"brown");

    // While a call is served the editor's cursor is not the person's.
    serve([&] {
        QTextCursor moved = editor.textCursor();
        moved.setPosition(0);
        editor.setTextCursor(moved);
        EXPECT_EQ(get(selection, "Start").i4(), 10);
    });
    EXPECT_EQ(editor.textCursor().selectionStart(), 10) << "the window did not return to Word's selection";

    // What the person types goes where Word's selection is, and Word sees it.
    cursor = editor.textCursor();
    // The cursor still spans 10 to 15, so the insertion replaces "brown" instead of adding to it.
    cursor.insertText(QStringLiteral("red"));
    EXPECT_EQ(get(callWithResult(document, "Range"), "Text").string(), u"The quick red fox");
    EXPECT_EQ(get(document, "Saved").boolean(), com::VARIANT_FALSE);
}

TEST_F(WordWindows, ClosingADocumentsWindowAsksAboutUnsavedChanges) {
    com::Variant kept;
    com::Variant changed;
    serve([&] {
        put(word(), "Visible", true);
        kept = addDocument();
        // The document added last is the active one, so the text typed through Selection goes to
        // Document2 and the first document stays unchanged.
        changed = addDocument();
        call(get(word(), "Selection"), "TypeText", {"unsaved"});
    });
    wordprogram::DocumentWindow* window = windows.windowOf(documentOf(changed));
    ASSERT_NE(window, nullptr);

    // The answer has to stand before close(), as the question may come at any moment after it.
    answer = wordprogram::UnsavedChoice::Cancel;
    window->close();
    ASSERT_TRUE(waitRunningEvents([&] { return asked.size() == 1; }));
    EXPECT_EQ(asked.back(), "Document2");
    EXPECT_EQ(get(get(word(), "Documents"), "Count").i4(), 2) << "Cancel closed the document";
    // Cancel keeps the very same window, which is closed a second time below through the same
    // pointer.
    EXPECT_EQ(windows.windowOf(documentOf(changed)), window);

    answer = wordprogram::UnsavedChoice::Discard;
    window->close();
    ASSERT_TRUE(waitRunningEvents([&] { return windows.documentWindows().size() == 1; }));
    EXPECT_EQ(get(get(word(), "Documents"), "Count").i4(), 1);
    EXPECT_FALSE(quit) << "closing a window that was not the last ended Word";

    // A saved document closes without a question.
    windows.windowOf(documentOf(kept))->close();
    ASSERT_TRUE(waitRunningEvents([&] { return quit; })) << "closing the last window did not end Word";
    // Two questions in all, one for Cancel and one for Discard; closing the saved document added
    // none.
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(WordWindows, ClosingTheLastWindowSavesWhenThePersonSaysSave) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("notes.txt"));
    {
        // The inner scope closes the file, so its text is on disk before Word opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("first line\r\n");
    }
    com::Variant document;
    serve([&] {
        put(word(), "Visible", true);
        document = callWithResult(get(word(), "Documents"), "Open", {path.toStdString()});
        call(callWithResult(document, "Range", {0, 0}), "InsertBefore", {"new "});
    });
    answer = wordprogram::UnsavedChoice::Save;
    onlyWindow().close();
    ASSERT_TRUE(waitRunningEvents([&] { return quit; }));
    EXPECT_EQ(asked, std::vector<QString>{"notes.txt"});
    // Read again from disk after the quit, so the check sees what was saved and not Word's copy in
    // memory.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("new first line"));
}

// The desktop answers each request to bring a window to the front a while
// later, after the client's next Open may have made another document
// active: the document just opened or added stays active all the same,
// and the person's own activation of a window still makes its document
// the active one.
TEST_F(WordWindows, TheDocumentJustOpenedOrAddedIsActiveHoweverLateWindowsAreActivated) {
    QTemporaryDir folder;
    serve([&] { put(word(), "Visible", true); });
    std::vector<wordserver::Document*> opened;
    // Indexes 2, 5, 8 and 11 add a new document and the other eight open a file, so an opened
    // document follows an added one and the reverse.
    for (int index = 0; index < 12; ++index) {
        com::Variant document;
        QString expected;
        if (index % 3 == 2) {
            serve([&] { document = addDocument(); });
            // Only added documents are numbered: index 5 gives 5 / 3 + 1 = 2, so Document2.
            expected = QStringLiteral("Document%1").arg(index / 3 + 1);
        } else {
            expected = QStringLiteral("open%1.txt").arg(index);
            QFile file(folder.filePath(expected));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("text\r\n");
            file.close();
            serve([&] {
                document = callWithResult(get(word(), "Documents"), "Open", {file.fileName().toStdString()});
            });
        }
        opened.push_back(&documentOf(document));
        EXPECT_EQ(get(get(word(), "ActiveDocument"), "Name").string(), expected.toStdU16String());
        // Two calls come back to back, then the desktop catches up. The
        // display is shared with other tests' windows, which may hold the
        // focus: the activation is then made by hand.
        if (index % 2 == 1) {
            wordprogram::DocumentWindow* shown = windows.windowOf(*opened.back());
            if (!waitRunningEvents([&] { return shown->isActiveWindow(); }, 2000))
                QApplication::setActiveWindow(shown);
            ASSERT_TRUE(waitRunningEvents([&] { return shown->isActiveWindow(); }, 2000));
            EXPECT_EQ(get(get(word(), "ActiveDocument"), "Name").string(), expected.toStdU16String());
        }
    }
    // Each document must appear once, in the order of opening. A late activation handed on to Word
    // would add an earlier document a second time.
    EXPECT_EQ(activeDocuments, opened) << "a document opened before became active again";

    wordprogram::DocumentWindow* first = windows.windowOf(*opened.front());
    first->activateWindow();
    if (!waitRunningEvents([&] { return first->isActiveWindow(); }, 2000))
        QApplication::setActiveWindow(first);
    EXPECT_TRUE(waitRunningEvents([&] { return application->active() == opened.front(); }, 5000))
        << "the person's activation did not make its document active";
}

// One row of the Quit test. The first fields say who changes the document, how Quit is called and
// what the person would answer; asked, quits and fileStarts are the expected outcome.
struct QuitCase {
    const char* label;
    bool personTypes;
    bool saveChangesOmitted;
    wordprogram::UnsavedChoice answer;
    bool asked;
    bool quits;
    const char* fileStarts;
};

// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of QuitCase;
// without it a failing row would be printed as raw bytes.
void PrintTo(const QuitCase& row, std::ostream* out) {
    *out << row.label;
}

class WordQuit : public WindowFixture, public ::testing::WithParamInterface<QuitCase> {};

// Quit keeps its rule for a client's changes (SaveChanges omitted: no save,
// no question); a person's unsaved document in a visible Word is the
// person's to settle, once the call is answered, as closing the window
// asks.
TEST_P(WordQuit, AsksAboutAPersonsUnsavedDocumentOnceItHasAnswered) {
    const QuitCase& row = GetParam();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("notes.txt"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("first line\r\n");
    }
    serve([&] {
        put(word(), "Visible", true);
        com::Variant document = callWithResult(get(word(), "Documents"), "Open", {path.toStdString()});
        if (!row.personTypes)
            call(callWithResult(document, "Range", {0, 0}), "InsertBefore", {"new "});
    });
    // Typed outside serve, which is what makes the change the person's; the InsertBefore above is
    // a client's.
    if (row.personTypes) {
        QTextCursor cursor = onlyWindow().editor().textCursor();
        cursor.setPosition(0);
        cursor.insertText(QStringLiteral("new "));
    }
    answer = row.answer;

    serve([&] {
        if (row.saveChangesOmitted)
            call(word(), "Quit");
        else
            call(word(), "Quit", {0});
    });
    // Checked before any waiting for events: the question may come only after Quit has returned to
    // the client.
    EXPECT_TRUE(asked.empty()) << "asked before answering the client";
    if (row.asked) {
        EXPECT_FALSE(quit) << "Word quit without asking";
    }
    // Ends at the first sign of either outcome. The result is not asserted, because the checks
    // below tell the rows apart.
    waitRunningEvents([&] { return quit || !asked.empty(); }, 2000);
    // A row that should leave Word running gets a little longer, so that a quit coming after the
    // question is noticed.
    if (!quit && !row.quits)
        waitRunningEvents([&] { return quit; }, 200);
    EXPECT_EQ(asked, row.asked ? std::vector<QString>{"notes.txt"} : std::vector<QString>{});
    EXPECT_EQ(quit, row.quits);
    if (!row.quits) {
        EXPECT_EQ(windows.documentWindows().size(), 1u) << "Word went on, shown";
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith(row.fileStarts));
}

// The rows without a question still carry Save as the answer: if Word did ask, the question would
// be recorded and the file could come out as "new first line".
INSTANTIATE_TEST_SUITE_P(
    Cases, WordQuit,
    ::testing::Values(QuitCase{"a client's changes", false, true, wordprogram::UnsavedChoice::Save, false,
                               true, "first line"},
                      QuitCase{"the person's changes saved", true, true, wordprogram::UnsavedChoice::Save,
                               true, true, "new first line"},
                      QuitCase{"the person's changes discarded", true, true,
                               wordprogram::UnsavedChoice::Discard, true, true, "first line"},
                      QuitCase{"the person's changes kept", true, true, wordprogram::UnsavedChoice::Cancel,
                               true, false, "first line"},
                      QuitCase{"SaveChanges 0 to the person's changes", true, false,
                               wordprogram::UnsavedChoice::Save, false, true, "first line"}),
    [](const ::testing::TestParamInfo<QuitCase>& info) {
        // GoogleTest restricts the characters of these names and needs them to differ, so only
        // letters and digits are kept: "a client's changes" becomes aclientschanges. The cast
        // keeps isalnum defined for negative characters.
        std::string name;
        for (const char* character = info.param.label; *character; ++character)
            if (std::isalnum(static_cast<unsigned char>(*character)))
                name += *character;
        return name;
    });

// No document is open, so there is nothing to ask about and the close ends Word directly.
TEST_F(WordWindows, ClosingTheEmptyWindowEndsWord) {
    serve([&] { put(word(), "Visible", true); });
    ASSERT_NE(windows.applicationWindow(), nullptr);
    windows.applicationWindow()->close();
    ASSERT_TRUE(waitRunningEvents([&] { return quit; }));
    EXPECT_TRUE(asked.empty());
}

} // namespace
} // namespace wordprogramtest
