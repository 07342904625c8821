// The two picture scenarios against the recording Word: the clipboard is
// filled before Word is touched, then the calls of Parts 3.7 and 3.8. The
// clipboard is one per display, so these run apart from other tests that
// use it.

#include "expected_calls.h"
#include "scenario_fixture.h"
#include "scenarios/word/picture_in_frame.h"
#include "scenarios/word/picture_through_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace scenariostest {
namespace {

// Runs in a working folder of its own that holds a copy of the sample
// picture; the clipboard starts with a text.
class PictureTest : public RecordingWordTest {
public:
    // The old folder is read in the initializer, before the body changes it, so that the
    // destructor can go back. The scenarios name the picture without a folder, as the error text
    // `Cannot open file "AtExpl.jpg"` shows, so the working folder decides which file they load,
    // and each test can damage its own copy.
    PictureTest() : previousFolder_(std::filesystem::current_path()) {
        workingFolder_ = runtime.folder() / "working";
        std::filesystem::create_directories(workingFolder_);
        std::filesystem::copy_file(std::filesystem::path(QUENLOW_SAMPLES_DIR) / "AtExpl.jpg",
                                   workingFolder_ / "AtExpl.jpg");
        std::filesystem::current_path(workingFolder_);
        QGuiApplication::clipboard()->setText(QStringLiteral("before the click"));
        state->documentText = u"A Picture in a Picture.";
    }
    // A derived destructor runs before the base class members are destroyed, so the process has
    // left the working folder before `runtime`, whose folder contains it, goes away.
    ~PictureTest() override { std::filesystem::current_path(previousFolder_); }

    // The stream is a temporary that closes at the end of the statement, so the new content is on
    // disk before the next click reads it. It also creates the file if a test has removed it.
    void replacePicture(const std::string& content) const {
        std::ofstream(workingFolder_ / "AtExpl.jpg", std::ios::binary | std::ios::trunc) << content;
    }
    void removePicture() const { std::filesystem::remove(workingFolder_ / "AtExpl.jpg"); }

    // An image format on offer is not enough: the data must also convert to a QImage that is not
    // null.
    static bool clipboardHoldsAnImage() {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && data->hasImage() && !qvariant_cast<QImage>(data->imageData()).isNull();
    }
    static QString clipboardText() { return QGuiApplication::clipboard()->text(); }

    void clickPictures1() { scenarios::Button8Click(WordApplication1, WordDocument1, *controls->Image1); }
    void clickPictures2() { scenarios::Button14Click(WordApplication1, WordDocument1, *controls->Image1); }

private:
    std::filesystem::path previousFolder_;
    std::filesystem::path workingFolder_;
};

TEST_F(PictureTest, PicturesOnePastesTheClipboardOverTheLastPicture) {
    clickPictures1();

    Calls expected = openSampleDocumentCalls(testProgramFolder() + "opit.doc");
    append(expected, {visibleTrue});
    // The document text set by the fixture has 23 characters and its second "Picture" starts at
    // offset 15, counted from 0. A change to that text must change both numbers.
    append(expected, scanCalls(23));
    append(expected, selectFoundCalls(15));
    append(expected, {"_Application.Selection get()", "Selection.Paste method()"});
    // The whole journal is compared, name lookups included, so one extra, absent or reordered call
    // fails the test.
    EXPECT_EQ(state->journal, expected);
    EXPECT_TRUE(clipboardHoldsAnImage());
    EXPECT_FALSE(controls->Image1->picture().isEmpty());
    EXPECT_EQ(controls->Image1->size(), QSize(52, 27)) << "Image1 never sizes itself to its picture";
    EXPECT_FALSE(controls->Image1->isVisible());
}

TEST_F(PictureTest, PicturesTwoWorksOnTheFirstFrameFetchedAfreshEachTime) {
    clickPictures2();

    // Each use of the frame costs three calls: get the collection, get item 1, then the member
    // itself. A scenario that kept the frame in a variable would leave out the first two and fail.
    auto firstFrame = [](const std::string& then) {
        return Calls{"_Document.Frames get()", "Frames.Item method(I4:1)", "Frame." + then};
    };
    Calls expected = openSampleDocumentCalls(testProgramFolder() + "opit.doc");
    append(expected, {visibleTrue, "_Document.Range method(&I4:1, &I4:2)", "_Document.Frames get()",
                      "Frames.Add method(Dispatch:Range(1,2))"});
    // The frame first takes Image1's size, 52 by 27. The last two puts make it 104 by 108, twice
    // the width and four times the height.
    append(expected, firstFrame("Height put(R4:27)"));
    append(expected, firstFrame("Width put(R4:52)"));
    append(expected, firstFrame("Select method()"));
    append(expected, {"_Application.Selection get()", "Selection.Paste method()"});
    append(expected, firstFrame("VerticalPosition put(R4:30)"));
    append(expected, firstFrame("HorizontalPosition put(R4:50)"));
    append(expected, firstFrame("HorizontalDistanceFromText put(R4:10)"));
    append(expected, firstFrame("VerticalDistanceFromText put(R4:10)"));
    append(expected, firstFrame("Height put(R4:108)"));
    append(expected, firstFrame("Width put(R4:104)"));
    EXPECT_EQ(state->journal, expected);
    // Ten fetches: one for Frames.Add and nine for the firstFrame groups. This checks the expected
    // list itself, which the line above has already matched to the journal.
    EXPECT_EQ(std::count(expected.begin(), expected.end(), "_Document.Frames get()"), 10);
    EXPECT_TRUE(clipboardHoldsAnImage());
}

struct PictureFailure {
    const char* label;
    void (*arrange)(PictureTest&);
    const char* message;
};

// The rows run in this order on one fixture: the first deletes the file and the second writes a
// new one. The bytes 0x47 0x49 in the second message are the "GI" that its content starts with.
const PictureFailure pictureFailures[] = {
    {"no AtExpl.jpg in the working folder", [](PictureTest& test) { test.removePicture(); },
     "Cannot open file \"AtExpl.jpg\". No such file or directory"},
    {"a file that is not a JPEG", [](PictureTest& test) { test.replacePicture("GIF89a, not a JPEG at all"); },
     "Not a JPEG file: starts with 0x47 0x49"},
};

TEST_F(PictureTest, AFailedLoadTouchesNeitherImage1NorTheClipboardNorWord) {
    for (const PictureFailure& row : pictureFailures) {
        SCOPED_TRACE(row.label);
        row.arrange(*this);
        // Both clicks must fail in the same way for each row, so four failed clicks have run by
        // the time the journal and the factory count are checked after the loop.
        for (auto click : {&PictureTest::clickPictures1, &PictureTest::clickPictures2}) {
            EXPECT_EQ(errorOf([&] { (this->*click)(); }), row.message);
            EXPECT_TRUE(controls->Image1->picture().isEmpty());
            EXPECT_EQ(clipboardText(), QStringLiteral("before the click"));
        }
    }
    EXPECT_TRUE(state->journal.empty());
    EXPECT_EQ(factoryCreations, 0);
}

TEST_F(PictureTest, AFailedLoadKeepsThePictureLoadedBefore) {
    clickPictures1();
    const vcl::Graphic* loaded = controls->Image1->picture().graphic();
    removePicture();
    EXPECT_NE(errorOf([&] { clickPictures1(); }), "");
    // The address is compared, not the content, so even an equal picture loaded anew would fail
    // here.
    EXPECT_EQ(controls->Image1->picture().graphic(), loaded);
}

TEST_F(PictureTest, AFailedWordCallLeavesThePictureOnTheClipboard) {
    // The first Selection.Paste fails, by which time the picture is already on the clipboard. The
    // description ends in a period and the message expected below does not. The error must also
    // leave the document component connected.
    state->failure = WordState::Failure{"Selection.Paste", 1, "The clipboard is empty."};
    EXPECT_EQ(errorOf([&] { clickPictures1(); }), "The clipboard is empty");
    EXPECT_TRUE(clipboardHoldsAnImage());
    EXPECT_TRUE(WordDocument1.isConnected());
}

} // namespace
} // namespace scenariostest
