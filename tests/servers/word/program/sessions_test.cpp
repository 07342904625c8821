// One short session per scenario family against quenlow-word started by
// activation, each reading Word's state back through the wire.
#include "automation/call_by_name.h"
#include "automation/error.h"
#include "platform/com/text.h"
#include "word_fixture.h"
#include "word_sessions.h"

#include <filesystem>

namespace wordprogramtest {
namespace {

using automation::callWithResult;
using automation::get;

// Runs the scripted sessions against a Word that SetUp starts by activation, and then reads the
// outcome back through separate property calls. A test opens a sample or builds a document, lets
// one session act on it, and compares text, counts and formatting with fixed values or with text
// read beforehand. Sessions work on the application's current document and selection, so the
// document must be opened first, and a selection they leave behind is part of what is checked.
int occurrences(const std::u16string& text, std::u16string_view word) {
    int count = 0;
    for (auto at = text.find(word); at != std::u16string::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

class WordSessions : public WordFixture {
protected:
    // The base fixture is set up before startWord is used, and TearDown goes the opposite way.
    void SetUp() override {
        WordFixture::SetUp();
        word = startWord();
    }
    void TearDown() override {
        // Lets go of the application before the base fixture tears down, so that this test is no
        // longer a client of Word by then.
        word.clear();
        WordFixture::TearDown();
    }
    com::Variant word;
};

TEST_F(WordSessions, EverySampleOpens) {
    for (const char* name : {"3.doc", "opit.doc", "tables.doc"}) {
        SCOPED_TRACE(name);
        const com::Variant document = sessions::openDocument(word, samplePath(name));
        EXPECT_EQ(get(document, "Name").string(), com::utf16(name));
        EXPECT_EQ(get(document, "Saved").boolean(), com::VARIANT_TRUE);
        EXPECT_GT(sessions::documentText(word).size(), 100u);
    }
    // The loop closes nothing, so the three samples are all open in the same Word.
    EXPECT_EQ(get(get(word, "Documents"), "Count").i4(), 3);
}

TEST_F(WordSessions, AMissingDocumentFailsNamingTheFile) {
    try {
        sessions::openDocument(word, samplePath("absent.doc"));
        FAIL() << "opening a missing file succeeded";
    } catch (const automation::Error& error) {
        EXPECT_NE(std::string(error.what()).find("absent.doc"), std::string::npos) << error.what();
    }
    // The failed open must leave Word usable and on screen, so this call also shows that it still
    // answers.
    EXPECT_EQ(get(word, "Visible").boolean(), com::VARIANT_TRUE) << "Word was not left shown";
}

TEST_F(WordSessions, SearchAndReplaceReplacesTheFirstOccurrenceOnly) {
    sessions::openDocument(word, samplePath("3.doc"));
    const std::u16string before = sessions::documentText(word);
    // Fixes the starting point: with three occurrences, replacing one leaves two, while replacing
    // all would leave none.
    ASSERT_EQ(occurrences(before, u"X-Man"), 3);
    sessions::searchAndReplace(word);
    const std::u16string after = sessions::documentText(word);
    EXPECT_EQ(occurrences(after, u"X-Man"), 2);
    // Both searches return the first match. Equal offsets mean that the replacement stands where
    // the first occurrence was, not where a later one was.
    EXPECT_EQ(after.find(u"M_A_T_R_I_X"), before.find(u"X-Man"));
}

TEST_F(WordSessions, PageSetupReadsBackInPoints) {
    const com::Variant document = sessions::openDocument(word, samplePath("3.doc"));
    sessions::pageSetup(word);
    const com::Variant page = get(document, "PageSetup");
    // The session sets centimetres and Word answers in points, at 72 / 2.54 per centimetre: 10 cm
    // give 283.46, 2 cm give 56.69 and 2.5 cm give 70.87.
    EXPECT_NEAR(get(page, "PageWidth").r4(), 283.46f, 0.01f);
    EXPECT_NEAR(get(page, "PageHeight").r4(), 283.46f, 0.01f);
    // 1 is landscape. The page is square, so its width and height could not reveal the
    // orientation.
    EXPECT_EQ(get(page, "Orientation").i4(), 1);
    EXPECT_NEAR(get(page, "TopMargin").r4(), 56.69f, 0.01f);
    EXPECT_NEAR(get(page, "LeftMargin").r4(), 70.87f, 0.01f);
    const com::Variant options = get(word, "Options");
    EXPECT_EQ(get(options, "CheckSpellingAsYouType").boolean(), com::VARIANT_FALSE);
    EXPECT_EQ(get(options, "CheckGrammarAsYouType").boolean(), com::VARIANT_FALSE);
    EXPECT_GE(callWithResult(document, "ComputeStatistics", {2}).i4(), 2)
        << "a smaller page gave no more pages";
}

TEST_F(WordSessions, TheLateBoundDocumentIsBuiltAndSaved) {
    const std::string path = (folder_ / "sample.doc").string();
    const com::Variant document = sessions::lateBoundDocument(word, path);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(get(document, "Name").string(), u"sample.doc");
    // A reverse search limited to position 0 matches only at the very start, so this asks whether
    // the text begins with these words. Word ends a paragraph with a carriage return.
    EXPECT_EQ(sessions::documentText(word).rfind(u"Текст:\rNew string...", 0), 0u);
    const com::Variant tables = get(document, "Tables");
    ASSERT_EQ(get(tables, "Count").i4(), 1);
    const com::Variant table = callWithResult(tables, "Item", {1});
    EXPECT_EQ(get(get(table, "Rows"), "Count").i4(), 5);
    EXPECT_EQ(get(get(table, "Columns"), "Count").i4(), 3);
    EXPECT_EQ(get(get(callWithResult(table, "Cell", {2, 1}), "Range"), "Text").string(),
              u"_X_X_X__X_X_X__X_X_X__X_X_X_");
    EXPECT_EQ(callWithResult(get(document, "Bookmarks"), "Exists", {"klop"}).boolean(), com::VARIANT_TRUE);
}

TEST_F(WordSessions, TextRangesAreFormattedAndExtended) {
    const com::Variant document = sessions::openDocument(word, samplePath("opit.doc"));
    // Read before the session changes the document, as the expected text is cut from the original.
    const std::u16string before = sessions::documentText(word);
    const com::Variant marker = sessions::textRanges(word);
    // Twenty characters from offset 15 are the range 15 to 35, and the marker must have grown to
    // take in the text inserted after it.
    EXPECT_EQ(get(marker, "Text").string(), before.substr(15, 20) + u"-- INSERTED --");
    // The last ten characters of the original range. Word reports bold as -1, and 255 is pure red,
    // since red is the lowest byte of a colour.
    const com::Variant font = get(callWithResult(document, "Range", {25, 35}), "Font");
    EXPECT_EQ(get(font, "Bold").i4(), -1);
    EXPECT_EQ(get(font, "Size").r4(), 14.0f);
    EXPECT_EQ(get(font, "Color").i4(), 255);
}

TEST_F(WordSessions, StatisticsAreCountedByWord) {
    const com::Variant document = sessions::openDocument(word, samplePath("opit.doc"));
    const std::u16string text = sessions::documentText(word);
    // The argument is Word's statistic number: 0 words, 1 lines, 2 pages, 3 characters, 4
    // paragraphs, 5 characters with spaces.
    auto statistic = [&](int which) { return callWithResult(document, "ComputeStatistics", {which}).i4(); };
    EXPECT_GT(statistic(0), 10);
    // A paragraph with text takes at least one line, so there cannot be fewer lines than
    // paragraphs.
    EXPECT_GE(statistic(1), statistic(4));
    EXPECT_EQ(statistic(2), 1);
    EXPECT_LT(statistic(3), statistic(5));
    // The text also contains paragraph marks, which the statistic does not count, so its length is
    // only an upper limit.
    EXPECT_LE(statistic(5), static_cast<int>(text.size()));
}

TEST_F(WordSessions, TheScanSelectsTheLastPicture) {
    sessions::openDocument(word, samplePath("opit.doc"));
    const std::u16string text = sessions::documentText(word);
    // The text's last character is left out of the search, and the reverse search then gives the
    // offset of the last match.
    const auto expected = static_cast<int>(text.substr(0, text.size() - 1).rfind(u"Picture"));
    // With a single match the first and the last would be the same, and a scan that stopped too
    // early would go unnoticed.
    ASSERT_GE(occurrences(text, u"Picture"), 2);
    EXPECT_EQ(sessions::findAndSelect(word), expected);
    const com::Variant selection = get(word, "Selection");
    EXPECT_EQ(get(selection, "Start").i4(), expected);
    EXPECT_EQ(get(selection, "Text").string(), u"Picture");
}

TEST_F(WordSessions, TheFirstTableIsCountedFilledShadedAndFormatted) {
    const com::Variant document = sessions::openDocument(word, samplePath("tables.doc"));
    sessions::tableRowsAndColumns(word);
    const com::Variant table = callWithResult(get(document, "Tables"), "Item", {1});
    EXPECT_EQ(get(get(table, "Rows"), "Count").i4(), 10);
    EXPECT_EQ(get(get(table, "Columns"), "Count").i4(), 6);
    EXPECT_EQ(get(get(callWithResult(table, "Cell", {2, 2}), "Range"), "Text").string(), u"MaTriX");
    const com::Variant shading = get(callWithResult(get(table, "Rows"), "Item", {6}), "Shading");
    // 200 is Word's constant for a 20 percent texture, as these values count tenths of a percent.
    EXPECT_EQ(get(shading, "Texture").i4(), 200);
    // The session leaves its last text selected, so the formatting is read from the selection
    // without looking for the cell again.
    const com::Variant selection = get(word, "Selection");
    EXPECT_EQ(get(selection, "Text").string(), u"xXx");
    const com::Variant font = get(selection, "Font");
    EXPECT_EQ(get(font, "Color").i4(), 255);
    EXPECT_EQ(get(font, "Italic").i4(), -1);
    EXPECT_EQ(get(font, "Size").r4(), 16.0f);
}

} // namespace
} // namespace wordprogramtest
