// A document's window shows its pages as the page setup makes them, with
// the page count that the document reports, and its status bar tells the
// cursor's page and the words.
#include "automation/call_by_name.h"
#include "servers/word/document.h"
#include "servers/word/document_model.h"
#include "servers/word/frame_editing.h"
#include "servers/word/layout_units.h"
#include "servers/word/program/document_status.h"
#include "servers/word/program/document_window.h"
#include "servers/word/program/page_editor.h"
#include "tests/support/window_watch.h"
#include "window_fixture.h"
#include "word_fixture.h"
#include "word_sessions.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextLayout>
#include <cmath>

namespace wordprogramtest {
namespace {

using automation::call;
using automation::callWithResult;
using automation::get;
using automation::put;

// Shows documents in real windows inside the test process and compares what is drawn with what the
// object model reports. Tests change Word inside serve(), which updates the windows afterwards,
// and then read the editor and status bar of the only window. Both are looked up through
// onlyWindow(), so exactly one document window must be open. Object model sizes are in points and
// pass through toLayout before they are compared with drawn ones; status texts are read after
// events have run.
class PageView : public WindowFixture {
protected:
    wordprogram::PageEditor& editor() const { return onlyWindow().editor(); }
    int reportedPages(const com::Variant& document) const {
        return callWithResult(document, "ComputeStatistics", {2}).i4();
    }
    static com::Variant document(const com::Variant& word) { return get(word, "ActiveDocument"); }
};

// The sheet's shape and its text area as drawn, in points of the page.
void expectSheetOf(const wordprogram::PageEditor& editor, double width, double height, double top,
                   double left, double bottom, double right) {
    // Both rectangles are as drawn, zoom included. Dividing by the drawn width over the expected
    // width takes the zoom out: at a scale of 2, a gap drawn 100 wide counts as 50. The width
    // itself therefore cannot fail here, only its proportion to the height and margins.
    const QRectF sheet = editor.sheetRect(0);
    const QRectF text = editor.textAreaRect(0);
    const double scale = sheet.width() / wordserver::toLayout(width);
    EXPECT_NEAR(sheet.height() / scale, wordserver::toLayout(height), 0.5);
    EXPECT_NEAR((text.top() - sheet.top()) / scale, wordserver::toLayout(top), 0.5);
    EXPECT_NEAR((text.left() - sheet.left()) / scale, wordserver::toLayout(left), 0.5);
    EXPECT_NEAR((sheet.bottom() - text.bottom()) / scale, wordserver::toLayout(bottom), 0.5);
    EXPECT_NEAR((sheet.right() - text.right()) / scale, wordserver::toLayout(right), 0.5);
}

TEST_F(PageView, TheSheetIsThePageSetupAndFollowsItAtOnce) {
    com::Variant shown;
    serve([&] {
        shown = callWithResult(get(word(), "Documents"), "Add");
        call(get(word(), "Selection"), "TypeText", {"Shown on a page"});
        put(shown, "Saved", true);
        put(word(), "Visible", true);
    });
    // Compares addresses: the editor must work on the model's own engine document, not on a copy.
    // The cast relies on the object living in this process, where the dispatch pointer is the
    // Document itself.
    EXPECT_EQ(editor().document(), &static_cast<wordserver::Document*>(shown.dispatch())->model().engine());
    expectSheetOf(editor(), 595.3, 841.9, 72, 90, 72, 90);
    EXPECT_TRUE(editor().fitsWidth());
    // Fitting leaves 32 pixels of the viewport's width beside the sheet, both sides together.
    EXPECT_NEAR(editor().sheetRect(0).width(), editor().viewport()->width() - 32, 1.0)
        << "the page does not fit the window's width";
    EXPECT_EQ(editor().horizontalScrollBar()->maximum(), 0) << "a page that fits the width scrolls sideways";
    // Saved was set to true after the typing and before Visible, so a false value here can only
    // come from showing the document.
    EXPECT_EQ(get(shown, "Saved").boolean(), com::VARIANT_TRUE) << "showing the document changed it";

    // The Page Setup button's values: a 10 cm square turned landscape, 2 cm
    // margins and 2.5 cm on the left.
    serve([&] { sessions::pageSetup(word()); });
    // An inch is 72 points or 2.54 cm, so 10 cm come to about 283.46 points.
    const double cm = 72 / 2.54;
    expectSheetOf(editor(), 10 * cm, 10 * cm, 2 * cm, 2.5 * cm, 2 * cm, 2 * cm);

    serve([&] {
        const com::Variant setup = get(shown, "PageSetup");
        put(setup, "PageWidth", com::Variant(400.0f));
        put(setup, "PageHeight", com::Variant(200.0f));
    });
    expectSheetOf(editor(), 400, 200, 2 * cm, 2.5 * cm, 2 * cm, 2 * cm);
    // Turning to portrait swaps width and height, 400 x 200 becoming 200 x 400, while the four
    // margins stay on their sides.
    serve([&] { put(get(shown, "PageSetup"), "Orientation", 0); });
    expectSheetOf(editor(), 200, 400, 2 * cm, 2.5 * cm, 2 * cm, 2 * cm);
}

TEST_F(PageView, PagesAreTheOnesTheDocumentCountsAndTheStatusBarTellsWhereTheCursorIs) {
    com::Variant shown;
    serve([&] {
        shown = callWithResult(get(word(), "Documents"), "Add");
        put(word(), "Visible", true);
        const com::Variant setup = get(shown, "PageSetup");
        // With the default top and bottom margins of 72 points, a 300 point page leaves 156 points
        // for text, so forty paragraphs need several pages.
        put(setup, "PageHeight", com::Variant(300.0f));
        std::string text;
        for (int paragraph = 0; paragraph < 40; ++paragraph)
            text += "Paragraph number " + std::to_string(paragraph) + " of forty.\r";
        call(get(word(), "Selection"), "TypeText", {text});
    });
    const int pages = reportedPages(shown);
    ASSERT_GE(pages, 3);
    EXPECT_EQ(editor().pageCount(), pages);
    for (int page = 1; page < pages; ++page)
        EXPECT_GT(editor().sheetRect(page).top(), editor().sheetRect(page - 1).bottom())
            << "page " << page << " overlaps the one before";

    wordprogram::DocumentStatus& status = onlyWindow().status();
    QCoreApplication::processEvents();
    // Typing leaves the cursor behind the last paragraph mark, hence on the last page, and both
    // numbers are the page count.
    EXPECT_EQ(status.pageText(), QStringLiteral("Page %1 of %2").arg(pages).arg(pages));
    // Each paragraph has five words, its number included, and 40 times 5 is 200.
    EXPECT_EQ(status.wordsText(), QStringLiteral("200 words"));

    // An empty range at 0 moves the cursor to the first page without changing text or layout, so
    // only the first number may change.
    serve([&] { call(callWithResult(shown, "Range", {0, 0}), "Select"); });
    QCoreApplication::processEvents();
    EXPECT_EQ(status.pageText(), QStringLiteral("Page 1 of %1").arg(pages));

    // Wider margins push text on: the window and the count agree again.
    serve([&] { put(get(shown, "PageSetup"), "TopMargin", com::Variant(150.0f)); });
    QCoreApplication::processEvents();
    // A top margin of 150 leaves 300 - 150 - 72 = 78 points for text, half of the earlier 156, so
    // the count has to grow.
    EXPECT_GT(reportedPages(shown), pages);
    EXPECT_EQ(editor().pageCount(), reportedPages(shown));
    EXPECT_EQ(status.pageText(), QStringLiteral("Page 1 of %1").arg(reportedPages(shown)));
}

// A long file is laid out after Open has answered, in steps between the
// calls Word serves: a call that comes first is answered before the layout
// has finished, the page count asked for finishes it, and the status bar
// tells that count once the layout is complete.
TEST_F(PageView, ACallIsAnsweredBeforeALongDocumentIsLaidOut) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("long.doc"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24\n");
        const QByteArray paragraph(600, 'w');
        // The space put into the run of 600 letters moves through offsets 0, 10 and so on to 60;
        // for i = 8 it is at 10. The temporary copy is needed because replace changes the array it
        // is called on.
        for (int i = 0; i < 1500; ++i)
            file.write(QByteArray(paragraph).replace(i % 7 * 10, 1, " ") + " words and more words\\par\n");
        file.write("}");
    }
    com::Variant opened;
    serve([&] {
        put(word(), "Visible", true);
        opened = callWithResult(get(word(), "Documents"), "Open", {path.toStdString()});
    });
    std::int32_t count = 0;
    // Served as a call of its own, with no event loop run by the test since Open, so the layout
    // has had no idle time in which to finish.
    serve([&] { count = get(get(word(), "Documents"), "Count").i4(); });
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(editor().isLaidOut()) << "the layout was finished before the call was answered";
    EXPECT_TRUE(onlyWindow().status().pageText().isEmpty())
        << "the status bar tells a page count before the layout is complete";

    // Left alone, the layout goes on in the event loop and ends by itself.
    ASSERT_TRUE(testsupport::waitRunningEvents([&] { return editor().isLaidOut(); }));
    // The layout is already complete here, so this count is the reference for the second opening,
    // where asking for the count has to finish the work itself.
    const int pages = reportedPages(opened);
    EXPECT_GT(pages, 100);
    EXPECT_EQ(editor().pageCount(), pages);
    // A finished layout does not mean that the status bar has been refreshed yet, so its text is
    // waited for separately.
    ASSERT_TRUE(testsupport::waitRunningEvents([&] { return !onlyWindow().status().pageText().isEmpty(); }));
    EXPECT_EQ(onlyWindow().status().pageText(), QStringLiteral("Page 1 of %1").arg(pages));

    // Asked at once, the count finishes the layout that is under way.
    com::Variant again;
    // Closing first keeps a single document window open, which editor() relies on.
    serve([&] {
        call(opened, "Close", {0});
        again = callWithResult(get(word(), "Documents"), "Open", {path.toStdString()});
    });
    // Shows that work is still pending. No events run between this check and the next two, so the
    // page count call itself must have completed the layout.
    EXPECT_FALSE(editor().isLaidOut());
    EXPECT_EQ(reportedPages(again), pages);
    EXPECT_TRUE(editor().isLaidOut());
}

TEST_F(PageView, ZoomScalesThePagesAndTheMousePointsAtTheTextUnderIt) {
    serve([&] {
        callWithResult(get(word(), "Documents"), "Add");
        put(word(), "Visible", true);
        call(get(word(), "Selection"), "TypeText", {"Click on the word here to put the cursor."});
    });
    wordprogram::PageEditor& view = editor();
    const double fitted = view.sheetRect(0).width();
    // Setting a zoom explicitly ends fitting to the width; otherwise the window would go on
    // choosing the scale itself.
    view.setZoom(view.zoom() * 2);
    EXPECT_FALSE(view.fitsWidth());
    EXPECT_NEAR(view.sheetRect(0).width(), 2 * fitted, 1.0);
    view.setZoom(1.0);
    // At zoom 1 a layout unit is one viewport pixel, so the sheet is as wide as toLayout says.
    EXPECT_NEAR(view.sheetRect(0).width(), wordserver::toLayout(595.3), 0.5);

    // A click at the start of the text area puts the cursor at the start,
    // one near the text's end of line after it.
    const QRectF area = view.textAreaRect(0);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, (area.topLeft() + QPointF(1, 5)).toPoint());
    EXPECT_EQ(view.textCursor().position(), 0);
    // The point lies two pixels inside the right edge of the text area, past the end of the text,
    // and has to resolve to the end of the line. The sentence has 41 characters, so that is
    // position 41.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, (area.topRight() + QPointF(-2, 5)).toPoint());
    EXPECT_EQ(view.textCursor().position(), 41);
    const com::Variant selection = get(word(), "Selection");
    // The click was made outside serve(), so the selection must reach Word from the editor,
    // without a call having set it.
    EXPECT_EQ(get(selection, "Start").i4(), 41) << "Word did not follow the click";
}

// What the engine's layout puts where, in its own pixels.
struct LaidOut {
    std::vector<QRectF> pictures; // in frames
    std::vector<QRectF> lines;    // of text outside frames
};

// Walks the blocks in document order, so the first picture found belongs to the first frame in the
// text. A block inside a frame yields only its pictures, any other block only its lines.
LaidOut laidOut(const QTextDocument& engine) {
    LaidOut found;
    // Called for its effect, as the page count forces the layout to finish. Block rectangles and
    // lines read from an unfinished layout could be missing or out of date.
    engine.pageCount();
    for (QTextBlock block = engine.begin(); block.isValid(); block = block.next()) {
        const QRectF bounds = engine.documentLayout()->blockBoundingRect(block);
        const QTextLayout* layout = block.layout();
        const bool framed = wordserver::frameAt(engine, block.position()) != nullptr;
        for (auto part = block.begin(); framed && !part.atEnd(); ++part) {
            const QTextFragment fragment = part.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            const QTextImageFormat image = fragment.charFormat().toImageFormat();
            // Fragment positions count from the start of the document, line positions from the
            // start of the block. A fragment at 120 in a block that starts at 118 is at 2 in its
            // layout.
            const QTextLine line = layout->lineForTextPosition(fragment.position() - block.position());
            const double x = line.cursorToX(fragment.position() - block.position());
            // An inline image stands on the baseline, which is the line's top plus its ascent, so
            // its own top lies one image height above that. With y 0, ascent 100 and height 70 the
            // top is at 30.
            found.pictures.emplace_back(bounds.left() + x,
                                        bounds.top() + line.y() + line.ascent() - image.height(),
                                        image.width(), image.height());
        }
        // Empty blocks are skipped because they draw nothing. The natural width covers just the
        // text, so the blank rest of a line does not count as running into a frame.
        for (int index = 0; !framed && !block.text().isEmpty() && index < layout->lineCount(); ++index) {
            const QTextLine line = layout->lineAt(index);
            found.lines.emplace_back(bounds.left() + line.x(), bounds.top() + line.y(),
                                     line.naturalTextWidth(), line.height());
        }
    }
    return found;
}

TEST_F(PageView, AFrameIsDrawnWhereTheObjectModelPutsItAndTheTextFlowsAroundIt) {
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::magenta);
    clipboard.handed.image = picture;
    com::Variant shown;
    // The second pass opens the same file and pastes again. The frame of the first pass is still
    // there, so the number of frames equals the pass, and the first frame must have kept its
    // place.
    for (int click = 1; click <= 2; ++click) {
        SCOPED_TRACE(click);
        serve([&] {
            shown = sessions::openDocument(word(), samplePath("opit.doc"));
            sessions::pictureInFrame(word());
        });
        EXPECT_EQ(get(get(shown, "Frames"), "Count").i4(), click);
        const com::Variant frame = callWithResult(get(shown, "Frames"), "Item", {1});
        const double width = get(frame, "Width").r4();
        const double height = get(frame, "Height").r4();
        const double left = get(frame, "HorizontalPosition").r4();
        const double top = get(frame, "VerticalPosition").r4();
        const double besides = get(frame, "HorizontalDistanceFromText").r4();
        const double below = get(frame, "VerticalDistanceFromText").r4();
        ASSERT_EQ(width, 104.0);
        // The frame is taller than its picture: at a width of 104 points, a 300 x 200 picture is
        // 104 * 200 / 300, about 69.3 points high.
        ASSERT_EQ(height, 108.0);

        const LaidOut layout = laidOut(*editor().document());
        ASSERT_EQ(layout.pictures.size(), std::size_t(click));
        // The first frame's picture, scaled to its width with its own
        // proportions, at the frame's place in the text area.
        const QRectF drawn = layout.pictures.front();
        EXPECT_NEAR(drawn.left(), wordserver::toLayout(left), 1.0);
        EXPECT_NEAR(drawn.top(), wordserver::toLayout(top), 1.0);
        EXPECT_NEAR(drawn.width(), wordserver::toLayout(width), 0.5);
        EXPECT_NEAR(drawn.height(), wordserver::toLayout(width * 200 / 300), 0.5);
        const QRectF onScreen = editor().toViewport(drawn);
        const QRectF area = editor().textAreaRect(0);
        // The frame's position counts from the corner of the text area, so the distance on screen
        // is that position times the zoom.
        EXPECT_NEAR(onScreen.left() - area.left(), wordserver::toLayout(left) * editor().zoom(), 1.0);

        // The area starts at the frame's own corner and is widened only to the right and downwards
        // by the distances from text.
        const QRectF keptFree(wordserver::toLayout(left), wordserver::toLayout(top),
                              wordserver::toLayout(width + besides), wordserver::toLayout(height + below));
        for (std::size_t one = 0; one < layout.lines.size(); ++one) {
            // Shrinking the line by one unit on each side lets rectangles touch, or overlap by a
            // rounding error, without counting as a collision.
            EXPECT_FALSE(layout.lines[one].adjusted(1, 1, -1, -1).intersects(keptFree))
                << "line " << one << " runs into the frame or its distance";
            for (const QRectF& picture : layout.pictures)
                EXPECT_FALSE(layout.lines[one].adjusted(1, 1, -1, -1).intersects(picture))
                    << "line " << one << " is drawn over a picture";
            // Starts behind the current line, so a line is not compared with itself and each pair
            // is checked once.
            for (std::size_t other = one + 1; other < layout.lines.size(); ++other)
                EXPECT_FALSE(layout.lines[one].adjusted(1, 1, -1, -1).intersects(layout.lines[other]))
                    << "lines " << one << " and " << other << " overlap";
        }
    }
}

} // namespace
} // namespace wordprogramtest
