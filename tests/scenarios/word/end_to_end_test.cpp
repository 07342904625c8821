// The main window's Word buttons clicked against the real quenlow-word,
// under a display, each test with its own registry and runtime folder; what
// each click did is read back from Word through automation. The samples are
// written beside the test program, which is where the window looks for
// them, and the picture into a working folder of the test's own.

#include "app/wdof.h"
#include "automation/call_by_name.h"
#include "automation/error.h"
#include "platform/com/apartment.h"
#include "platform/com/coercion.h"
#include "platform/com/running_object_table.h"
#include "platform/com/text.h"
#include "platform/typelib/word_library.h"
#include "platform/vcl/application.h"
#include "platform/vcl/message_pump.h"
#include "scenario_fixture.h"
#include "tests/support/window_watch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <fstream>
#include <regex>
#include <set>
#include <thread>

namespace scenariostest {
namespace {

using automation::call;
using automation::callWithResult;
using automation::get;
using automation::getIndexed;
using automation::named;

// Holds "X-Man" three times, so a replacement of one occurrence leaves two to count.
const std::string documentText3 = "X-Man one, X-Man two, X-Man three.";
// "Picture" with a capital stands at offsets 18 and 63, and the lower-case "picture" at 34. The
// tests find the last one with a case-sensitive rfind, which gives 63. The text is plain ASCII, so
// byte offsets in this string equal character positions in Word.
const std::string documentTextOpit =
    "This sample has a Picture here, a picture in lower case, and a Picture there, then more words.";
// Long enough to give a document with several lines of running text; the table itself is not in
// the sample, the click adds it.
const std::string documentTextTables =
    "Tables sample. "
    "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et "
    "dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation ullamco laboris nisi ut aliquip "
    "ex ea commodo consequat. Duis aute irure dolor in reprehenderit in voluptate velit esse cillum dolore "
    "eu "
    "fugiat nulla pariatur. Excepteur sint occaecat cupidatat non proident, sunt in culpa qui officia.";

// The text goes into the RTF body as it stands, so it must hold no backslash or brace, which RTF
// would read as markup. The closing \par puts a paragraph mark after it, so Word's content is
// longer than the string. Truncation replaces a sample left by an earlier test.
void writeRtf(const std::filesystem::path& path, const std::string& text) {
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before Word is asked to open it.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 " << text << "\\par}";
}

using testsupport::ErrorBoxes;
using testsupport::processEnded;
using testsupport::waitRunningEvents;

// Builds the surroundings a click needs and takes them down again: COM, a registered Word, the
// samples, the working folder and then the window. The order matters in both directions. The
// window comes last and goes first, so that its references to Word are released before the Words
// are told to quit, and COM is closed after both.
class EndToEndTest : public ::testing::Test {
protected:
    // The current folder is noted here because the body changes it for the whole process. Checks
    // in the body are EXPECT, since googletest's ASSERT macros cannot be used in a constructor.
    EndToEndTest() : previousFolder_(std::filesystem::current_path()) {
        vcl::installMessagePump();
        // Kept because CoUninitialize may be called only to balance a CoInitialize that succeeded.
        apartment_ = com::succeeded(com::CoInitialize());

        // Word registers its own class by running once with --regserver. This must be finished
        // before a click looks the class up, hence the wait of up to 20 seconds and the check of
        // the exit code.
        QProcess registration;
        registration.start(QString::fromUtf8(QUENLOW_WORD_PROGRAM), {QStringLiteral("--regserver")});
        EXPECT_TRUE(registration.waitForFinished(20000));
        EXPECT_EQ(registration.exitCode(), 0) << registration.readAllStandardError().toStdString();

        // Written anew for each test, so a test may delete or change a sample without affecting
        // the next one.
        programFolder_ = testProgramFolder();
        writeRtf(programFolder_ / "3.doc", documentText3);
        writeRtf(programFolder_ / "opit.doc", documentTextOpit);
        writeRtf(programFolder_ / "tables.doc", documentTextTables);
        // A sample.doc left from an earlier run would satisfy the tests that check that the click
        // saved one.
        std::filesystem::remove(programFolder_ / "sample.doc");

        workingFolder_ = runtime.folder() / "working";
        std::filesystem::create_directories(workingFolder_);
        std::filesystem::copy_file(std::filesystem::path(QUENLOW_SAMPLES_DIR) / "AtExpl.jpg",
                                   workingFolder_ / "AtExpl.jpg");
        // From here on a relative file name is looked up in the working folder, so the copy of the
        // picture must already be there.
        std::filesystem::current_path(workingFolder_);

        // Created after the registration, the samples and the change of folder, so nothing a click
        // relies on is still being prepared.
        form_ = new TForm1;
        form_->show();
        // Runs events until the window is shown; clicking before that would test a window that is
        // not yet up.
        waitRunningEvents([&] { return form_->isVisible(); });
    }

    ~EndToEndTest() override {
        // The pointer is null if the window has already been destroyed.
        if (form_)
            form_->close();
        // Carries out a deletion that closing may have put off. If that destroys the window, form_
        // becomes null and the delete below does nothing; if not, the delete destroys it here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete form_.data();
        // Needs COM and the runtime folder, so it runs in the destructor's body, before
        // CoUninitialize and before the members are destroyed.
        endWords();
        std::filesystem::remove(programFolder_ / "sample.doc");
        // The working folder lies inside the test's runtime folder, so the process steps out of it
        // before that member is destroyed.
        std::filesystem::current_path(previousFolder_);
        if (apartment_)
            com::CoUninitialize();
    }

    // Valid only while the window exists, since it dereferences form_ without a check.
    TForm1& form() { return *form_; }

    // Word as the window's component holds it.
    com::Variant word() { return com::Variant(form().WordApplication1.defaultInterface()); }
    // Asked anew on each call, so it follows whichever document the last click made active.
    com::Variant activeDocument() { return get(word(), "ActiveDocument"); }
    std::string documentText() { return text(get(get(activeDocument(), "Content"), "Text")); }
    // Offsets are half-open as in Word: range(25, 35) covers ten characters, 25 to 34.
    com::Variant range(int start, int end) { return callWithResult(activeDocument(), "Range", {start, end}); }
    // Returns UTF-8, so the result can be compared with the string literals of the tests, the
    // Cyrillic one included.
    static std::string text(const com::Variant& value) {
        return com::utf8(converted(value, com::VarType::BStr).string());
    }
    static double number(const com::Variant& value) { return converted(value, com::VarType::R8).r8(); }
    static int integer(const com::Variant& value) { return converted(value, com::VarType::I4).i4(); }
    // Compares with VARIANT_FALSE because automation's true is -1, not 1.
    static bool boolean(const com::Variant& value) {
        return converted(value, com::VarType::Bool).boolean() != com::VARIANT_FALSE;
    }
    // Dereferences first, since a value may arrive as a reference to another variant. A failed
    // conversion marks the test as failed but does not stop it, so the caller still gets a variant
    // back.
    static com::Variant converted(const com::Variant& value, com::VarType to) {
        com::Variant out;
        EXPECT_TRUE(com::succeeded(com::changeType(value.dereferenced(), to, out))) << describe(value);
        return out;
    }

    // The processes serving Word's class in the running-object table.
    std::set<int> wordProcesses() const {
        // A set, so a process with more than one matching entry counts once.
        std::set<int> processes;
        // An entry's name is the class's GUID, a dot and the process id, so a name ending in
        // ".4242" yields 4242.
        const std::string prefix = com::formatGuid(typelib::word::applicationClass) + ".";
        // With an error code the iterator does not throw when the folder does not exist; the loop
        // is then skipped and the result is empty.
        std::error_code error;
        for (const auto& entry :
             std::filesystem::directory_iterator(runtime.folder() / "runtime" / "quenlow-com", error)) {
            const std::string name = entry.path().filename().string();
            // rfind with position 0 matches at the start alone, which makes it a test for the
            // prefix. Entries of other classes are passed over.
            if (name.rfind(prefix, 0) == 0)
                processes.insert(std::stoi(name.substr(prefix.size())));
        }
        return processes;
    }

    // Tells every Word of this test to quit without saving and waits until
    // it has gone; one that will not is ended by its process id.
    void endWords() {
        // Collected before the first Quit, because a Word that has quit may no longer be listed,
        // and its end could then not be waited for.
        std::set<int> processes = wordProcesses();
        // One call reaches the Word that is registered as active, so the loop asks again in case
        // another takes its place, three times at most. It ends early when none is registered.
        for (int attempt = 0; attempt < 3; ++attempt) {
            com::ComPtr<com::IUnknown> running;
            if (com::failed(com::GetActiveObject(typelib::word::applicationClass, running.put())))
                break;
            // Word may go away while it answers, which makes the call throw. The error is dropped
            // because the wait below decides whether Word has ended.
            try {
                call(com::Variant(running.query<com::IDispatch>()), "Quit",
                     {named("SaveChanges", typelib::word::constants::wdDoNotSaveChanges)});
            } catch (const std::exception&) {
            }
        }
        for (int process : processes) {
            // Events keep running during the wait of up to ten seconds for each process. One that
            // has to be ended by signal still fails the test.
            const bool ended = waitRunningEvents([&] { return processEnded(process); }, 10000);
            if (!ended)
                ::kill(process, SIGTERM);
            EXPECT_TRUE(ended) << "Word " << process << " did not quit";
        }
    }

    // A separate process reads the clipboard, so the result shows what other programs get and not
    // just what this one put there. A reader that does not start or prints nothing gives an empty
    // string, which fails the caller's comparison.
    std::string readClipboardAsAnotherProgram() {
        QProcess reader;
        reader.start(QString::fromUtf8(SCENARIO_CLIPBOARD_READER), {});
        // The reader asks this process for the clipboard's content: the
        // event loop must run while it waits.
        waitRunningEvents([&] { return reader.state() == QProcess::NotRunning; }, 15000);
        return reader.readAllStandardOutput().trimmed().toStdString();
    }

    // Declared first, so it is destroyed after the other members of this class.
    PrivateRuntime runtime;
    std::filesystem::path programFolder_;

private:
    std::filesystem::path previousFolder_;
    std::filesystem::path workingFolder_;
    // Becomes null by itself when the window is destroyed, which lets the destructor delete safely
    // after a test has closed the window.
    QPointer<TForm1> form_;
    bool apartment_ = false;
};

// The second click must find the Word of the first, and opening a document must use it too, so the
// process count stays at one throughout.
TEST_F(EndToEndTest, LaunchWordTwiceThenOpenDocumentUsesOneWord) {
    ErrorBoxes boxes;
    form().Button11->click();
    form().Button11->click();
    EXPECT_EQ(wordProcesses().size(), 1u);
    EXPECT_TRUE(boolean(get(word(), "Visible")));

    form().Button1->click();
    // googletest evaluates the streamed part only when the check fails, so front() is not called
    // on an empty list. The same form is used in the tests below.
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    EXPECT_EQ(wordProcesses().size(), 1u);
    EXPECT_EQ(text(get(activeDocument(), "Name")), "3.doc");
    // The document component is attached to the document Word returned; it did not look for or
    // start a server of its own.
    EXPECT_EQ(form().WordDocument1.ConnectKind(), oleserver::ckAttachToInterface);
    EXPECT_EQ(text(get(com::Variant(form().WordDocument1.defaultInterface()), "FullName")),
              (programFolder_ / "3.doc").string());
}

TEST_F(EndToEndTest, SearchAndReplaceReplacesOneOfThreeOccurrences) {
    ErrorBoxes boxes;
    form().Button4->click();
    ASSERT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    const std::string after = documentText();
    auto count = [&](const std::string& what) {
        int found = 0;
        // Starts the next search one character after the last hit. Neither search text can overlap
        // itself, so no occurrence is counted twice.
        for (auto at = after.find(what); at != std::string::npos; at = after.find(what, at + 1))
            ++found;
        return found;
    };
    EXPECT_EQ(count("M_A_T_R_I_X"), 1);
    EXPECT_EQ(count("X-Man"), 2);
}

// Word measures pages in points, about 28.346 to a centimetre, so 283.46 is 10 cm, 56.69 is 2 cm
// and 70.87 is 2.5 cm. The tolerance allows for rounding in the conversion and in Word's storage.
TEST_F(EndToEndTest, PageSetupSetsPageMarginsAndSwitchesProofingOff) {
    ErrorBoxes boxes;
    form().Button5->click();
    ASSERT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    const com::Variant pageSetup = get(activeDocument(), "PageSetup");
    EXPECT_NEAR(number(get(pageSetup, "PageWidth")), 283.46, 0.01);
    EXPECT_NEAR(number(get(pageSetup, "PageHeight")), 283.46, 0.01);
    // The page is square, so its width and height cannot show the orientation; it has to be read
    // by itself.
    EXPECT_EQ(integer(get(pageSetup, "Orientation")), typelib::word::constants::wdOrientLandscape);
    EXPECT_NEAR(number(get(pageSetup, "TopMargin")), 56.69, 0.01);
    EXPECT_NEAR(number(get(pageSetup, "BottomMargin")), 56.69, 0.01);
    EXPECT_NEAR(number(get(pageSetup, "LeftMargin")), 70.87, 0.01);
    EXPECT_NEAR(number(get(pageSetup, "RightMargin")), 56.69, 0.01);
    // These settings belong to the application and not to the document, so they are read from Word
    // itself.
    const com::Variant options = get(word(), "Options");
    EXPECT_FALSE(boolean(get(options, "CheckSpellingAsYouType")));
    EXPECT_FALSE(boolean(get(options, "CheckGrammarAsYouType")));
}

TEST_F(EndToEndTest, LateBindingBuildsAndSavesSampleDocInARunningWord) {
    ErrorBoxes boxes;
    // Starts Word first, so that the late-binding click finds one running; the next test leaves
    // this out.
    form().Button11->click();
    form().Button2->click();
    ASSERT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    EXPECT_EQ(wordProcesses().size(), 1u) << "the running Word is used";

    const std::string saved = (programFolder_ / "sample.doc").string();
    ASSERT_TRUE(std::filesystem::exists(saved));
    // Opened by its full path, so that the checks below run against the document of that name and
    // not whichever is active.
    const com::Variant reopened = callWithResult(get(word(), "Documents"), "Open", {saved});
    const std::string content = text(get(get(reopened, "Content"), "Text"));
    EXPECT_NE(content.find("Текст:"), std::string::npos) << content;
    EXPECT_NE(content.find("New string..."), std::string::npos) << content;
    EXPECT_NE(content.find("_X_X_X_"), std::string::npos) << content;
    EXPECT_EQ(integer(get(get(reopened, "Tables"), "Count")), 1);
    EXPECT_TRUE(boolean(callWithResult(get(reopened, "Bookmarks"), "Exists", {"klop"})));
}

TEST_F(EndToEndTest, LateBindingStartsAWordOfItsOwnAndShowsIt) {
    ErrorBoxes boxes;
    form().Button2->click();
    ASSERT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    ASSERT_EQ(wordProcesses().size(), 1u);
    // Checked before word() is called, because word() asks the component for its interface and
    // could connect it.
    EXPECT_FALSE(form().WordApplication1.isConnected()) << "the components are not used";
    EXPECT_TRUE(boolean(get(word(), "Visible")));
    EXPECT_TRUE(std::filesystem::exists(programFolder_ / "sample.doc"));
}

TEST_F(EndToEndTest, TextRangesFormatsInsertsAndShowsTheRangeInEdit1) {
    ErrorBoxes boxes;
    form().Button6->click();
    ASSERT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    // Compared with what Word holds at 25 to 35, so the test does not depend on the sample's
    // wording.
    EXPECT_EQ(form().Edit1->content(), text(get(range(25, 35), "Text")));
    const com::Variant font = get(range(25, 35), "Font");
    EXPECT_TRUE(boolean(get(font, "Bold")));
    EXPECT_EQ(number(get(font, "Size")), 14.0);
    EXPECT_EQ(integer(get(font, "Color")), typelib::word::constants::wdColorRed);
    // The insertion follows the formatted range directly: it starts at 35 and is 14 characters
    // long, so it ends at 49.
    EXPECT_EQ(text(get(range(35, 49), "Text")), "-- INSERTED --");
}

TEST_F(EndToEndTest, StatisticsShowsWordsOwnCountsInTheCaption) {
    ErrorBoxes boxes;
    form().Button9->click();
    ASSERT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    // The selectors are Word's statistic numbers, here 0 for words, 3 for characters, 5 for
    // characters with spaces and 2 for pages. Asking Word again avoids fixed counts that would
    // depend on its layout.
    auto count = [&](int selector) {
        return std::to_string(integer(callWithResult(activeDocument(), "ComputeStatistics", {selector})));
    };
    EXPECT_EQ(form().Button9->caption(), "Words: " + count(0) + ", Znaki: " + count(3) +
                                             ", Znaki with _: " + count(5) + ", Pages: " + count(2));
}

TEST_F(EndToEndTest, FindAndSelectSelectsTheLastPicture) {
    ErrorBoxes boxes;
    form().Button7->click();
    ASSERT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    const com::Variant selection = get(word(), "Selection");
    // Expects 63; a search that stopped at the first match would give 18, and one that ignored
    // case would still have to pass over 34.
    EXPECT_EQ(integer(get(selection, "Start")), static_cast<int>(documentTextOpit.rfind("Picture")));
    EXPECT_EQ(text(get(selection, "Text")), "Picture");
}

TEST_F(EndToEndTest, PicturesOnePastesThePictureOverTheLastPictureThroughTheClipboard) {
    ErrorBoxes boxes;
    form().Button8->click();
    ASSERT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    const std::string after = documentText();
    const auto last = documentTextOpit.rfind("Picture");
    // The text before offset 63 must be unchanged, including the first "Picture" at 18, and the
    // word must not occur from 63 on.
    EXPECT_EQ(after.substr(0, last), documentTextOpit.substr(0, last));
    EXPECT_EQ(after.find("Picture", last), std::string::npos) << after;
    const vcl::Picture& picture = form().Image1->picture();
    // The reader prints the image's width and height, which must be those of the picture in the
    // window.
    EXPECT_EQ(readClipboardAsAnotherProgram(),
              "image " + std::to_string(picture.width()) + " " + std::to_string(picture.height()));
}

TEST_F(EndToEndTest, PicturesTwoSizesAndPlacesTheFirstFrame) {
    ErrorBoxes boxes;
    form().Button14->click();
    ASSERT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    const com::Variant frames = get(activeDocument(), "Frames");
    ASSERT_EQ(integer(get(frames, "Count")), 1);
    const com::Variant frame = callWithResult(frames, "Item", {1});
    // Whole numbers of points are exact in floating point, so these can be compared without a
    // tolerance.
    EXPECT_EQ(number(get(frame, "Width")), 104.0);
    EXPECT_EQ(number(get(frame, "Height")), 108.0);
    EXPECT_EQ(number(get(frame, "VerticalPosition")), 30.0);
    EXPECT_EQ(number(get(frame, "HorizontalPosition")), 50.0);
    EXPECT_EQ(number(get(frame, "HorizontalDistanceFromText")), 10.0);
    EXPECT_EQ(number(get(frame, "VerticalDistanceFromText")), 10.0);
}

TEST_F(EndToEndTest, TableClickedTwiceEditsTheFirstTableAndGrowsTheCaption) {
    ErrorBoxes boxes;
    form().Button10->click();
    ASSERT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    EXPECT_EQ(form().Button10->caption(), "Table (Rows and Columns) - Rows: 10, Columns: 6");

    const com::Variant table = callWithResult(get(activeDocument(), "Tables"), "Item", {1});
    auto cellText = [&](int row, int column) {
        return text(get(get(callWithResult(table, "Cell", {row, column}), "Range"), "Text"));
    };
    // Word ends a cell's text with an end-of-cell mark, so the test compares the start of the text
    // and not the whole.
    EXPECT_EQ(cellText(2, 2).rfind("MaTriX", 0), 0u) << cellText(2, 2);
    EXPECT_EQ(cellText(1, 2).rfind("xXx", 0), 0u) << cellText(1, 2);
    // Column 6 and row 6 are checked by the same steps; only the name of the collection differs.
    auto texture = [&](const char* collection) {
        return integer(get(get(callWithResult(get(table, collection), "Item", {6}), "Shading"), "Texture"));
    };
    EXPECT_EQ(texture("Columns"), typelib::word::constants::wdTexture20Percent);
    EXPECT_EQ(texture("Rows"), typelib::word::constants::wdTexture20Percent);
    const com::Variant font = get(get(word(), "Selection"), "Font");
    EXPECT_EQ(integer(get(font, "Color")), typelib::word::constants::wdColorRed);
    EXPECT_TRUE(boolean(get(font, "Italic")));
    EXPECT_EQ(number(get(font, "Size")), 16.0);

    form().Button10->click();
    ASSERT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    // regex_match must cover the whole caption, so the second click has to append exactly one more
    // pair of counts to the first. Their values are left open.
    EXPECT_TRUE(std::regex_match(
        form().Button10->caption(),
        std::regex(R"(Table \(Rows and Columns\) - Rows: 10, Columns: 6 - Rows: \d+, Columns: \d+)")))
        << form().Button10->caption();
}

TEST_F(EndToEndTest, MissingSampleShowsOneErrorAndKeepsTheBinding) {
    ErrorBoxes boxes;
    form().Button1->click();
    // Holding a reference keeps the first document's object alive, so an equal pointer later means
    // the same object and not a new one at a reused address.
    const com::ComPtr<com::IDispatch> bound = form().WordDocument1.defaultInterface();
    // Removed after the first click has bound a document, so the failing click has a binding it
    // could lose. The next test's constructor writes the file again.
    std::filesystem::remove(programFolder_ / "tables.doc");
    form().Button10->click();
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.titles.front(), vcl::Application::current()->title().toStdString());
    EXPECT_TRUE(boolean(get(word(), "Visible")));
    EXPECT_EQ(form().WordDocument1.defaultInterface(), bound);
    EXPECT_EQ(form().Button10->caption(), "Table (Rows and Columns)");
}

TEST_F(EndToEndTest, WordClosedByTheUserFailsEveryClickAndClosingStillWorks) {
    ErrorBoxes boxes;
    form().Button11->click();
    const std::set<int> processes = wordProcesses();
    // Must stop the test on failure, because the wait below dereferences the first element.
    ASSERT_EQ(processes.size(), 1u);
    call(word(), "Quit", {named("SaveChanges", typelib::word::constants::wdDoNotSaveChanges)});
    // Waits for the process to be gone; a click before that could still reach a Word that is
    // shutting down.
    ASSERT_TRUE(waitRunningEvents([&] { return processEnded(*processes.begin()); }));

    form().Button11->click();
    form().Button9->click();
    form().Button11->click();
    ASSERT_EQ(boxes.texts.size(), 3u);
    // Which of the two messages appears depends on how the lost connection is noticed, so either
    // is accepted, but the later clicks must repeat the first one's.
    EXPECT_TRUE(boxes.texts[0] == "The object invoked has disconnected from its clients." ||
                boxes.texts[0] == "The RPC server is unavailable.")
        << boxes.texts[0];
    EXPECT_EQ(boxes.texts[1], boxes.texts[0]);
    EXPECT_EQ(boxes.texts[2], boxes.texts[0]);
    EXPECT_EQ(form().Button9->caption(), "Statistics of document");
    // The component keeps its dead reference, which is why the clicks go on failing and no new
    // Word is started.
    EXPECT_TRUE(form().WordApplication1.isConnected()) << "no reconnection";

    form().close();
    EXPECT_EQ(boxes.texts.size(), 3u) << "closing reports nothing";
}

} // namespace
} // namespace scenariostest
