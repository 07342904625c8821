/*
 * Drives a word processor's objects through late-bound calls by member name and checks the text,
 * positions, formats and counts that result. Tests build a document from a literal string, change
 * it through ranges, the selection, a search or the page setup, and read the outcome back, often
 * through newly fetched objects, so that the document's own state is what gets compared. Positions
 * are zero-based gaps between characters: in "abcdef", 1 to 3 covers "bc". Switches such as bold
 * are written as 1 or true and read back as -1. Refused values are recognised by a piece of the
 * failure's text.
 */
#include "word_test_support.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace wordservertest {
namespace {

class Editing : public WordTest {
protected:
    // The range lives only for this expression, so the returned font has to go on working after
    // the caller's side has let go of its range.
    ComPtr<IDispatch> fontOf(IDispatch* document, int start, int end) {
        return getObject(range(document, start, end).get(), "Font");
    }
};

TEST_F(Editing, NewTextTakesTheFormatOfTheCharacterBeforeIt) {
    auto document = documentWith(u"abcdef");
    put(fontOf(document.get(), 1, 3).get(), "Bold", Variant(1));
    auto marked = range(document.get(), 1, 3);
    // The range grows over what it inserts: 1 to 3 becomes 1 to 5, which is why its text then
    // reads "bcXY".
    call(marked.get(), "InsertAfter", {Variant(u"XY")});
    EXPECT_EQ(documentText(document.get()), u"abcXYdef");
    EXPECT_EQ(getText(marked.get(), "Text"), u"bcXY");
    // Positions 3 to 5 hold "XY", between the bold "c" and the plain "d"; the new text follows the
    // left neighbour.
    EXPECT_EQ(getInteger(fontOf(document.get(), 3, 5).get(), "Bold"), -1);

    // Here 5 to 6 is the plain "d" with the bold "Y" before it. The replacement comes out bold, so
    // the character before the range decides, not the text that was replaced.
    auto replaced = range(document.get(), 5, 6);
    put(replaced.get(), "Text", Variant(u"Z1"));
    EXPECT_EQ(documentText(document.get()), u"abcXYZ1ef");
    EXPECT_EQ(getText(replaced.get(), "Text"), u"Z1");
    EXPECT_EQ(getInteger(fontOf(document.get(), 5, 7).get(), "Bold"), -1);
    // The "ef" after the replacement has moved from 6 to 7 and must still be plain.
    EXPECT_EQ(getInteger(fontOf(document.get(), 7, 9).get(), "Bold"), 0);
}

TEST_F(Editing, FontReadsSharedValuesAndMarksMixedOnes) {
    auto document = documentWith(u"abcdef");
    put(fontOf(document.get(), 0, 2).get(), "Size", Variant(14.0f));
    put(fontOf(document.get(), 0, 2).get(), "Color", Variant(255));
    put(fontOf(document.get(), 0, 2).get(), "Italic", Variant(1));
    auto first = fontOf(document.get(), 0, 2);
    EXPECT_EQ(getSingle(first.get(), "Size"), 14.0f);
    EXPECT_EQ(getInteger(first.get(), "Color"), 255);
    EXPECT_EQ(getInteger(first.get(), "Italic"), -1);
    // Two formatted and two plain characters: a property whose values differ inside the range
    // reads as 9999999, in that property's own type.
    auto mixed = fontOf(document.get(), 0, 4);
    EXPECT_EQ(getSingle(mixed.get(), "Size"), 9999999.0f);
    EXPECT_EQ(getInteger(mixed.get(), "Color"), 9999999);
    EXPECT_EQ(getInteger(mixed.get(), "Italic"), 9999999);
    // Characters that were never formatted show the defaults, including the negative number that
    // stands for the automatic colour.
    auto plain = fontOf(document.get(), 3, 6);
    EXPECT_EQ(getSingle(plain.get(), "Size"), 12.0f);
    EXPECT_EQ(getInteger(plain.get(), "Color"), -16777216);
    EXPECT_EQ(getInteger(plain.get(), "Bold"), 0);

    put(first.get(), "Italic", Variant(0));
    EXPECT_EQ(getInteger(first.get(), "Italic"), 0);
    // 0x1000000 is 16777216, one more than the largest 24-bit colour, 0xFFFFFF. The message has to
    // quote the rejected number in decimal.
    std::string failure = failureOf(first.get(), "Color", {Variant(0x1000000)}, com::DISPATCH_PROPERTYPUT);
    EXPECT_NE(failure.find("16777216"), std::string::npos) << failure;
    failure = failureOf(first.get(), "Size", {Variant(0.0f)}, com::DISPATCH_PROPERTYPUT);
    EXPECT_NE(failure.find("1 to 1638"), std::string::npos) << failure;
}

TEST_F(Editing, TypingMakesOneParagraphPerLineEndAndUsesTheSelectionsFormat) {
    auto document = newDocument();
    // Nothing is selected yet, so a font change here has no text to act on; it has to be held for
    // the text typed next.
    auto font = getObject(selection().get(), "Font");
    put(font.get(), "Size", Variant(20));
    // One sample of each line end: CR LF, CR alone and LF alone. Each becomes a single CR, so the
    // pair counts once and the result has 4 letters + 3 marks = 7 characters, with the caret after
    // them at 7.
    call(selection().get(), "TypeText", {Variant(u"a\r\nb\rc\nd")});
    EXPECT_EQ(documentText(document.get()), u"a\rb\rc\rd");
    EXPECT_EQ(getInteger(selection().get(), "Start"), 7);
    EXPECT_EQ(getInteger(selection().get(), "End"), 7);
    EXPECT_EQ(getSingle(fontOf(document.get(), 0, 7).get(), "Size"), 20.0f);

    // Over a selection, the font formats the selected text.
    call(range(document.get(), 2, 3).get(), "Select");
    // The selection is now 2 to 3, the "b". The "a" is checked as well, to show that formatting
    // stays inside the selection.
    put(getObject(selection().get(), "Font").get(), "Bold", Variant(true));
    EXPECT_EQ(getInteger(fontOf(document.get(), 2, 3).get(), "Bold"), -1);
    EXPECT_EQ(getInteger(fontOf(document.get(), 0, 1).get(), "Bold"), 0);
}

// Counts as large as an integer holds, either way, move as far as the
// document goes and say how far that was.
TEST_F(Editing, SelectionMovesByTheLargestCountsStopAtTheDocumentsEnds) {
    constexpr std::int32_t most = std::numeric_limits<std::int32_t>::max();
    // The smallest 32-bit integer has no positive counterpart, so turning a move round by negating
    // the count would overflow.
    constexpr std::int32_t least = std::numeric_limits<std::int32_t>::min();
    struct Case {
        const char* member;
        std::int32_t count;
        int extend;
        // The distance in moved is positive in both directions, even when the count is negative.
        int start, end, moved;
    };
    // A negative count reverses the member's direction. From 3 in a text of six, either end is 3
    // away. Without extend the selection collapses at the end it reaches, as in 6 to 6; with
    // extend the starting point stays put as the other edge, giving 3 to 6 or 0 to 3.
    const Case cases[] = {
        {"MoveRight", most, 0, 6, 6, 3}, {"MoveRight", least, 0, 0, 0, 3}, {"MoveLeft", most, 0, 0, 0, 3},
        {"MoveLeft", least, 0, 6, 6, 3}, {"MoveRight", most, 1, 3, 6, 3},  {"MoveLeft", least, 1, 3, 6, 3},
        {"MoveLeft", most, 1, 0, 3, 3},  {"MoveRight", least, 1, 0, 3, 3},
    };
    auto document = documentWith(u"abcdef");
    for (const Case& move : cases) {
        SCOPED_TRACE(std::string(move.member) + " " + std::to_string(move.count) + " extend " +
                     std::to_string(move.extend));
        // Every case has to start from a caret at 3, because the one before left the selection at
        // an end of the document.
        call(range(document.get(), 3, 3).get(), "Select");
        const Variant moved =
            call(selection().get(), move.member, {Variant(1), Variant(move.count), Variant(move.extend)});
        EXPECT_EQ(moved.i4(), move.moved);
        EXPECT_EQ(getInteger(selection().get(), "Start"), move.start);
        EXPECT_EQ(getInteger(selection().get(), "End"), move.end);
    }
}

TEST_F(Editing, FindExecuteFindsAndReplacesInsideItsRange) {
    struct Row {
        const char* label;
        const char16_t* text;
        const char16_t* findText;
        // An empty variant leaves the option at its default: case ignored, parts of words
        // accepted, searching forwards.
        Variant matchCase;
        Variant wholeWord;
        Variant forward;
        int replace;
        bool found;
        const char16_t* expected;
    };
    // A replace value of 1 changes one match and 2 changes all of them. In the whole-word row
    // "X-Manly" is passed over because letters follow the match.
    const Row rows[] = {
        {"replace one: the first", u"X-Man, X-Man, X-Man", u"X-Man", Variant(), Variant(), Variant(), 1, true,
         u"M_A_T_R_I_X, X-Man, X-Man"},
        {"replace all", u"X-Man, X-Man, X-Man", u"X-Man", Variant(), Variant(), Variant(), 2, true,
         u"M_A_T_R_I_X, M_A_T_R_I_X, M_A_T_R_I_X"},
        {"case ignored by default", u"a x-MAN", u"X-Man", Variant(), Variant(), Variant(), 1, true,
         u"a M_A_T_R_I_X"},
        {"case matched", u"a x-MAN", u"X-Man", Variant(true), Variant(), Variant(), 1, false, u"a x-MAN"},
        {"whole words", u"X-Manly X-Man", u"X-Man", Variant(), Variant(true), Variant(), 1, true,
         u"X-Manly M_A_T_R_I_X"},
        {"backwards: the last", u"X-Man X-Man", u"X-Man", Variant(), Variant(), Variant(false), 1, true,
         u"X-Man M_A_T_R_I_X"},
        {"not there", u"nothing here", u"X-Man", Variant(), Variant(), Variant(), 1, false, u"nothing here"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        auto document = documentWith(row.text);
        auto whole = callObject(document.get(), "Range", {Variant::missing(), Variant::missing()});
        // The arguments below hold pointers to these variants, so they must be named locals that
        // outlive the call. They are copied from the row, which is const.
        Variant findText(row.findText), matchCase = row.matchCase, wholeWord = row.wholeWord, empty,
                                        forward = row.forward, replaceWith(u"M_A_T_R_I_X"),
                                        replace(row.replace);
        // Arguments go by position: the options sit in slots 2, 3 and 7, the replacement text in
        // 10 and the replace mode in 11. One shared empty variant fills the nine slots that are
        // left out.
        std::vector<Variant> arguments = {
            Variant::byRef(&findText),    Variant::byRef(&matchCase), Variant::byRef(&wholeWord),
            Variant::byRef(&empty),       Variant::byRef(&empty),     Variant::byRef(&empty),
            Variant::byRef(&forward),     Variant::byRef(&empty),     Variant::byRef(&empty),
            Variant::byRef(&replaceWith), Variant::byRef(&replace),   Variant::byRef(&empty),
            Variant::byRef(&empty),       Variant::byRef(&empty),     Variant::byRef(&empty)};
        Variant result = call(getObject(whole.get(), "Find").get(), "Execute", arguments);
        EXPECT_EQ(result.boolean() != 0, row.found);
        EXPECT_EQ(documentText(document.get()), row.expected);
    }
}

TEST_F(Editing, FindWithoutReplacementMovesTheRangeAndKeepsFormats) {
    auto document = documentWith(u"one two three");
    put(fontOf(document.get(), 4, 7).get(), "Bold", Variant(1));
    // The range begins at the "e" of "one". A hit moves the range itself onto the match, from 2 to
    // 13 down to 4 to 7.
    auto searched = range(document.get(), 2, 13);
    auto find = getObject(searched.get(), "Find");
    EXPECT_TRUE(call(find.get(), "Execute", {Variant(u"two")}).boolean());
    EXPECT_EQ(getInteger(searched.get(), "Start"), 4);
    EXPECT_EQ(getInteger(searched.get(), "End"), 7);
    EXPECT_FALSE(call(find.get(), "Execute", {Variant(u"one")}).boolean()) << "outside the range now";

    auto whole = range(document.get(), 0, 13);
    call(getObject(whole.get(), "Find").get(), "Execute",
         {Variant(u"two"), Variant(), Variant(), Variant(), Variant(), Variant(), Variant(), Variant(),
          Variant(), Variant(u"2"), Variant(1)});
    EXPECT_EQ(documentText(document.get()), u"one 2 three");
    // The "2" keeps the bold of the "two" it replaced, although a plain space comes before it.
    // This differs from setting a range's text, where the character before decides.
    EXPECT_EQ(getInteger(fontOf(document.get(), 4, 5).get(), "Bold"), -1);
    // The fourth argument asks for pattern matching, which is refused with an error instead of
    // searching for "t?o" literally.
    std::string failure = failureOf(getObject(whole.get(), "Find").get(), "Execute",
                                    {Variant(u"t?o"), Variant(), Variant(), Variant(true)});
    EXPECT_NE(failure.find("wildcards"), std::string::npos) << failure;
}

TEST_F(Editing, PageSetupTurnsTheSheetOnlyWhenItsShapeDiffers) {
    auto document = documentWith(u"text");
    auto page = getObject(document.get(), "PageSetup");
    put(page.get(), "PageWidth", Variant(300.0f));
    put(page.get(), "PageHeight", Variant(500.0f));
    // The sheet is upright at 300 by 500, so asking for landscape swaps the two sides. Asking
    // again below must not swap them back.
    put(page.get(), "Orientation", Variant(1));
    EXPECT_EQ(getSingle(page.get(), "PageWidth"), 500.0f);
    EXPECT_EQ(getSingle(page.get(), "PageHeight"), 300.0f);
    EXPECT_EQ(getInteger(page.get(), "Orientation"), 1);
    put(page.get(), "Orientation", Variant(1));
    EXPECT_EQ(getSingle(page.get(), "PageWidth"), 500.0f) << "already landscape";
    put(page.get(), "PageHeight", Variant(500.0f));
    put(page.get(), "Orientation", Variant(0));
    EXPECT_EQ(getSingle(page.get(), "PageWidth"), 500.0f) << "a square suits both";
    put(page.get(), "LeftMargin", Variant(70.87f));
    // Compared exactly, so the margin may not be rounded when stored: kept in whole twentieths of
    // a point, 70.87 would come back as 70.85.
    EXPECT_EQ(getSingle(page.get(), "LeftMargin"), 70.87f);

    std::string failure = failureOf(page.get(), "Orientation", {Variant(2)}, com::DISPATCH_PROPERTYPUT);
    EXPECT_NE(failure.find("0 (portrait) or 1 (landscape)"), std::string::npos) << failure;
    failure = failureOf(page.get(), "TopMargin", {Variant(-1.0f)}, com::DISPATCH_PROPERTYPUT);
    EXPECT_NE(failure.find("-1"), std::string::npos) << failure;
}

TEST_F(Editing, PageSetupChangesThePageCount) {
    std::u16string text;
    for (int line = 0; line < 60; ++line)
        text += u"A line of text that fills a good part of the width of the page.\r";
    auto document = documentWith(text);
    // Statistic 2 is the number of pages. It is asked for before and after the resize on the same
    // document, so a count remembered from the first layout would fail the test.
    const int before = call(document.get(), "ComputeStatistics", {Variant(2)}).i4();
    auto page = getObject(document.get(), "PageSetup");
    put(page.get(), "PageWidth", Variant(283.46457f));
    put(page.get(), "PageHeight", Variant(283.46457f));
    const int after = call(document.get(), "ComputeStatistics", {Variant(2)}).i4();
    EXPECT_GE(before, 1);
    // Only a ratio is required, since the exact count depends on where lines break. The check that
    // before is at least 1 keeps this from passing on a zero.
    EXPECT_GT(after, before * 3);
}

TEST_F(Editing, CentimetresConvertInSinglePrecision) {
    struct Row {
        float centimetres;
        float points;
    };
    const Row rows[] = {{10.0f, 283.46457f}, {2.0f, 56.692913f}, {2.5f, 70.86614f}, {0.0f, 0.0f}};
    for (const auto& row : rows) {
        Variant result = call(application(), "CentimetersToPoints", {Variant(row.centimetres)});
        // The type is asserted first because r4() is only meaningful for a single-precision
        // result.
        ASSERT_EQ(result.type(), com::VarType::R4);
        EXPECT_FLOAT_EQ(result.r4(), row.points);
        // The literals make this a double calculation that is rounded once at the end. Exact
        // equality therefore also rejects a result that was rounded at each step.
        EXPECT_EQ(result.r4(), static_cast<float>(row.centimetres * 72.0 / 2.54));
    }
}

TEST_F(Editing, OptionsAreApplicationWide) {
    auto options = getObject(application(), "Options");
    EXPECT_TRUE(get(options.get(), "CheckSpellingAsYouType").boolean());
    put(options.get(), "CheckSpellingAsYouType", Variant(false));
    // Set through a second fetch of the options and read through a third, so a value kept in just
    // one of the objects would be noticed.
    put(getObject(application(), "Options").get(), "CheckGrammarAsYouType", Variant(false));
    auto again = getObject(application(), "Options");
    EXPECT_FALSE(get(again.get(), "CheckSpellingAsYouType").boolean());
    EXPECT_FALSE(get(again.get(), "CheckGrammarAsYouType").boolean());
}

TEST_F(Editing, StatisticsCountAsHandCounted) {
    // Words: One two three. Four five Six = 6; characters: 3+3+6+4+4+3 = 23;
    // with spaces: 15 + 10 + 3 = 28; paragraphs: the empty one does not
    // count; one line each.
    auto document = documentWith(u"One two  three.\rFour\t five\r\rSix");
    auto statistic = [&](int which) {
        return call(document.get(), "ComputeStatistics", {Variant(which), Variant::missing()}).i4();
    };
    // The codes are 0 for words, 3 for characters without spaces, 5 for characters with spaces, 4
    // for paragraphs, 1 for lines and 2 for pages.
    EXPECT_EQ(statistic(0), 6);
    EXPECT_EQ(statistic(3), 23);
    EXPECT_EQ(statistic(5), 28);
    EXPECT_EQ(statistic(4), 3);
    EXPECT_EQ(statistic(1), 3);
    EXPECT_EQ(statistic(2), 1);

    // Cell marks count as white space, a picture as nothing at all.
    auto tables = getObject(document.get(), "Tables");
    // The text is 31 characters long with its three paragraph marks, so the table of one row and
    // two cells goes in at the very end.
    auto table =
        callObject(tables.get(), "Add", {Variant(range(document.get(), 31, 31)), Variant(1), Variant(2)});
    put(getObject(callObject(table.get(), "Cell", {Variant(1), Variant(1)}).get(), "Range").get(), "Text",
        Variant(u"ab"));
    put(getObject(callObject(table.get(), "Cell", {Variant(1), Variant(2)}).get(), "Range").get(), "Text",
        Variant(u"cd"));
    clipboard_.setImage(testImage(10, 10));
    // Position 2 lies inside "One", so the picture would split that word in two if it counted as a
    // separator.
    call(range(document.get(), 2, 2).get(), "Select");
    call(selection().get(), "Paste");
    // Each cell adds one word, two characters and one paragraph: 6 + 2 = 8, 23 + 4 = 27, 28 + 4 =
    // 32 and 3 + 2 = 5.
    EXPECT_EQ(statistic(0), 8);
    EXPECT_EQ(statistic(3), 27);
    EXPECT_EQ(statistic(5), 32);
    EXPECT_EQ(statistic(4), 5);

    std::string failure = failureOf(document.get(), "ComputeStatistics", {Variant(6)});
    EXPECT_NE(failure.find("Statistic 6"), std::string::npos) << failure;
}

} // namespace
} // namespace wordservertest
