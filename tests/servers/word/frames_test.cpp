/*
 * Drives the frames of a word document through its automation interface and checks them by the
 * document's text, by the values a frame gives back, and by picture sizes read straight from the
 * text engine. The tests start from a short text, and most add a frame by a range and then fetch
 * it anew by number. In the text a frame is a pair of \a characters around its paragraphs and a
 * picture is the single character U+0001, so positions after either shift.
 */
#include "servers/word/document.h"
#include "servers/word/document_model.h"
#include "servers/word/layout_units.h"
#include "word_test_support.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>

namespace wordservertest {
namespace {

// The pictures of a document with the size the engine draws them at, in points.
std::vector<QSizeF> pictureSizes(IDispatch* document) {
    auto* own = dynamic_cast<wordserver::Document*>(document);
    std::vector<QSizeF> sizes;
    const QTextDocument& engine = own->model().engine();
    for (QTextBlock block = engine.begin(); block.isValid(); block = block.next())
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            if (fragment.fragment().charFormat().isImageFormat()) {
                QTextImageFormat image = fragment.fragment().charFormat().toImageFormat();
                sizes.emplace_back(wordserver::toPoints(image.width()), wordserver::toPoints(image.height()));
            }
    return sizes;
}

class Frames : public WordTest {
protected:
    ComPtr<IDispatch> firstFrame(IDispatch* document) {
        // Item counts from 1, and Frames is asked again on every call, so the answer is the frame
        // that comes first at that moment.
        return callObject(getObject(document, "Frames").get(), "Item", {Variant(1)});
    }
};

TEST_F(Frames, AddFramesWholeParagraphsAndPartOfOneAsAParagraphOfItsOwn) {
    auto document = documentWith(u"Heading\rBody text\rMore");
    auto frames = getObject(document.get(), "Frames");
    // Part of a paragraph is framed before it; the paragraph keeps the rest.
    call(frames.get(), "Add", {Variant(range(document.get(), 1, 2))});
    // Here \ae is two characters, a bell and an e. The e sits between the marks at 0 and 2, and
    // the rest of its paragraph starts at 3.
    EXPECT_EQ(documentText(document.get()), u"\ae\aHading\rBody text\rMore");
    EXPECT_EQ(getInteger(frames.get(), "Count"), 1);
    EXPECT_EQ(getText(getObject(firstFrame(document.get()).get(), "Range").get(), "Text"), u"e");

    // Two paragraphs touched by one range share a frame; frames count in
    // document order whatever order they were added in.
    call(frames.get(), "Add", {Variant(range(document.get(), 12, 22))});
    // In the text before this call, 12 to 22 runs from the d of Body to the o of More, yet both
    // paragraphs go in whole.
    EXPECT_EQ(documentText(document.get()), u"\ae\aHading\r\aBody text\rMore\a");
    EXPECT_EQ(getText(getObject(callObject(frames.get(), "Item", {Variant(2)}).get(), "Range").get(), "Text"),
              u"Body text\rMore");
    std::string failure = failureOf(frames.get(), "Item", {Variant(3)});
    EXPECT_NE(failure.find("there are 2 frames"), std::string::npos) << failure;

    // What lies in a frame goes into a new frame after it, never inside it.
    call(frames.get(), "Add", {Variant(range(document.get(), 1, 2))});
    // The first frame stays, emptied, so the e is now in frame 2 and the frame of two paragraphs
    // becomes frame 3.
    EXPECT_EQ(getInteger(frames.get(), "Count"), 3);
    EXPECT_EQ(getText(getObject(callObject(frames.get(), "Item", {Variant(2)}).get(), "Range").get(), "Text"),
              u"e");
    EXPECT_EQ(getText(getObject(firstFrame(document.get()).get(), "Range").get(), "Text"), u"");
    EXPECT_NE(documentText(document.get()).find(u"Hading\r"), std::u16string::npos);
}

TEST_F(Frames, MeasuresAreKeptExactlyAsSet) {
    auto document = documentWith(u"Heading\rBody");
    call(getObject(document.get(), "Frames").get(), "Add", {Variant(range(document.get(), 1, 2))});
    auto frame = firstFrame(document.get());
    EXPECT_EQ(getSingle(frame.get(), "Width"), 0.0f);
    EXPECT_EQ(getSingle(frame.get(), "HorizontalDistanceFromText"), 9.0f);
    // Each value has an exact float form (7.125 is 7 + 1/8), so the readings can be compared for
    // equality. All are set before any is read, which shows that setting one does not disturb
    // another.
    const std::pair<const char*, float> measures[] = {
        {"Height", 27.0f},
        {"Width", 52.0f},
        {"VerticalPosition", 30.5f},
        {"HorizontalPosition", -12.25f},
        {"HorizontalDistanceFromText", 10.0f},
        {"VerticalDistanceFromText", 7.125f},
    };
    for (const auto& [member, value] : measures)
        put(firstFrame(document.get()).get(), member, Variant(value));
    for (const auto& [member, value] : measures) {
        SCOPED_TRACE(member);
        EXPECT_EQ(getSingle(firstFrame(document.get()).get(), member), value);
    }
    std::string failure = failureOf(frame.get(), "Width", {Variant(-1.0f)}, com::DISPATCH_PROPERTYPUT);
    EXPECT_NE(failure.find("0 to 1584"), std::string::npos) << failure;
}

TEST_F(Frames, APastedPictureFitsTheFrameKeepingItsProportions) {
    auto document = documentWith(u"Heading\rBody");
    call(getObject(document.get(), "Frames").get(), "Add", {Variant(range(document.get(), 1, 2))});
    put(firstFrame(document.get()).get(), "Height", Variant(27.0f));
    put(firstFrame(document.get()).get(), "Width", Variant(52.0f));
    call(firstFrame(document.get()).get(), "Select");
    EXPECT_EQ(getText(selection().get(), "Text"), u"e");
    clipboard_.setImage(testImage(200, 100)); // 150 x 75 points of its own
    call(selection().get(), "Paste");
    EXPECT_EQ(documentText(document.get()), u"\a\x01\aHading\rBody");
    auto sizes = pictureSizes(document.get());
    ASSERT_EQ(sizes.size(), 1u);
    // The frame allows a scale of 52/150 = 0.347 across and 27/75 = 0.36 down; the smaller rules,
    // which makes the height 75 * 52/150 = 26.
    EXPECT_NEAR(sizes[0].width(), 52.0, 1e-6);
    EXPECT_NEAR(sizes[0].height(), 26.0, 1e-6);

    // Resized, the frame scales its picture with it.
    put(firstFrame(document.get()).get(), "Height", Variant(108.0f));
    put(firstFrame(document.get()).get(), "Width", Variant(104.0f));
    sizes = pictureSizes(document.get());
    ASSERT_EQ(sizes.size(), 1u);
    // 104/150 = 0.693 is below 108/75 = 1.44, so the width rules again. The picture grows past the
    // size it was first fitted to.
    EXPECT_NEAR(sizes[0].width(), 104.0, 1e-6);
    EXPECT_NEAR(sizes[0].height(), 52.0, 1e-6);
}

TEST_F(Frames, PasteReplacesTheSelectionByWhatTheClipboardHolds) {
    auto document = documentWith(u"A Picture here");
    call(range(document.get(), 2, 9).get(), "Select");
    clipboard_.setImage(testImage(200, 100));
    call(selection().get(), "Paste");
    EXPECT_EQ(documentText(document.get()), u"A \x01 here");
    // The picture is one character put in at 2, so the selection ends up behind it at 3, and the
    // text pasted next follows the picture instead of replacing it.
    EXPECT_EQ(getInteger(selection().get(), "Start"), 3);
    auto sizes = pictureSizes(document.get());
    ASSERT_EQ(sizes.size(), 1u);
    // With no frame around it the picture keeps its own size: 200 pixels * 72/96 = 150 points.
    EXPECT_NEAR(sizes[0].width(), 150.0, 1e-6);
    EXPECT_NEAR(sizes[0].height(), 75.0, 1e-6);

    clipboard_.setText(QStringLiteral("words"));
    call(selection().get(), "Paste");
    EXPECT_EQ(documentText(document.get()), u"A \x01words here");

    clipboard_.clear();
    std::string failure = failureOf(selection().get(), "Paste");
    EXPECT_NE(failure.find("clipboard empty"), std::string::npos) << failure;
}

TEST_F(Frames, AFrameCannotCrossATable) {
    auto document = documentWith(u"abc\rdef");
    Variant empty;
    call(getObject(document.get(), "Tables").get(), "Add",
         {Variant(range(document.get(), 3, 3)), Variant(1), Variant(1), Variant::byRef(&empty),
          Variant::byRef(&empty)});
    // The range starts in abc, before the place where the table went in, and reaches past it.
    std::string failure =
        failureOf(getObject(document.get(), "Frames").get(), "Add", {Variant(range(document.get(), 1, 6))});
    EXPECT_NE(failure.find("crosses the boundary"), std::string::npos) << failure;
}

} // namespace
} // namespace wordservertest
