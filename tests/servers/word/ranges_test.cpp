/*
 * Checks how positions and text agree in a document reached by member name, and how ranges, the
 * selection and bookmarks keep their place while the text changes. A test makes a document with
 * documentWith, takes objects on it, edits through another range or the selection, then reads
 * positions or text back. For tracking, the order matters: an object fetched after the edit would
 * prove nothing about following it. Positions count UTF-16 units, and a table mark, a frame mark
 * or a picture takes one unit.
 */
#include "word_test_support.h"

namespace wordservertest {
namespace {

class Ranges : public WordTest {};

TEST_F(Ranges, TextHasOneUnitPerPositionOverEveryKindOfContent) {
    // Paragraphs read "\r"; the whole document stops before the last one.
    auto document = documentWith(u"ab\rcd");
    EXPECT_EQ(documentText(document.get()), u"ab\rcd");
    EXPECT_EQ(getText(range(document.get(), 0, 3).get(), "Text"), u"ab\r");

    // A table after the last paragraph: its opening mark, then one end mark
    // per cell, each reading "\a".
    auto tables = getObject(document.get(), "Tables");
    call(tables.get(), "Add", {Variant(range(document.get(), 5, 5)), Variant(2), Variant(2)});
    EXPECT_EQ(documentText(document.get()), u"ab\rcd\r\a\a\a\a\a");
    auto table = callObject(tables.get(), "Item", {Variant(1)});
    // Cell (1, 2) is still empty here. The opening mark is at 6 and the end mark of cell (1, 1) at
    // 7, so its own text starts at 8 and "X" takes 8 to 9.
    auto cell = getObject(callObject(table.get(), "Cell", {Variant(1), Variant(2)}).get(), "Range");
    put(cell.get(), "Text", Variant(u"X"));
    EXPECT_EQ(documentText(document.get()), u"ab\rcd\r\a\aX\a\a\a");
    EXPECT_EQ(getText(cell.get(), "Text"), u"X");
    EXPECT_EQ(getInteger(cell.get(), "Start"), 8);
    EXPECT_EQ(getInteger(cell.get(), "End"), 9);

    // A frame around the first paragraph: a mark before it, its end after.
    call(getObject(document.get(), "Frames").get(), "Add", {Variant(range(document.get(), 1, 1))});
    EXPECT_EQ(documentText(document.get()), u"\aab\acd\r\a\aX\a\a\a");

    // A picture reads U+0001.
    clipboard_.setImage(testImage(8, 4));
    // The frame's marks sit at 0 and 3, so 4 is the collapsed place before "cd", outside the
    // frame.
    call(range(document.get(), 4, 4).get(), "Select");
    call(selection().get(), "Paste");
    // The literal is split because a hexadecimal escape takes in all the hex digits that follow
    // it; unsplit, "c" and "d" would become part of \x01.
    EXPECT_EQ(documentText(document.get()), u"\aab\a\x01"
                                            u"cd\r\a\aX\a\a\a");

    // Every window reads as that part of the whole, whatever marks and
    // paragraphs it starts, ends or lies in.
    const std::u16string whole = documentText(document.get());
    const int length = static_cast<int>(whole.size());
    // Both loops include the length itself, so empty windows are read too, even at the very end:
    // 14 units give 120 windows.
    for (int start = 0; start <= length; ++start)
        for (int end = start; end <= length; ++end)
            EXPECT_EQ(getText(range(document.get(), start, end).get(), "Text"),
                      whole.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)))
                << start << " to " << end;
}

TEST_F(Ranges, OmittedBoundsTakeDefaultsAndEmptyValuesCountAsZero) {
    auto document = documentWith(u"0123456789");
    struct Row {
        const char* label;
        Variant start;
        Variant end;
        int expectedStart;
        int expectedEnd;
    };
    // Variant::missing() stands for an argument left out and takes the default, 0 or the end; a
    // default-built Variant is a value that counts as 0. Bounds outside the text move to its
    // nearest end, so 25 to 35 in ten units becomes 10 to 10.
    const Row rows[] = {
        {"both omitted", Variant::missing(), Variant::missing(), 0, 10},
        {"both empty", Variant(), Variant(), 0, 0},
        {"start empty", Variant(), Variant(3), 0, 3},
        {"end omitted", Variant(2), Variant::missing(), 2, 10},
        {"clamped", Variant(-5), Variant(100), 0, 10},
        {"beyond the end", Variant(25), Variant(35), 10, 10},
        {"as text", Variant(u"4"), Variant(6.0), 4, 6},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        Variant start = row.start;
        Variant end = row.end;
        auto found = callObject(document.get(), "Range", {Variant::byRef(&start), Variant::byRef(&end)});
        EXPECT_EQ(getInteger(found.get(), "Start"), row.expectedStart);
        EXPECT_EQ(getInteger(found.get(), "End"), row.expectedEnd);
    }
    // Reversed bounds are refused, not swapped, and the message names both values.
    std::string failure = failureOf(document.get(), "Range", {Variant(6), Variant(4)});
    EXPECT_NE(failure.find("Start 6"), std::string::npos) << failure;
    EXPECT_NE(failure.find("End 4"), std::string::npos) << failure;
}

TEST_F(Ranges, FollowEditsMadeElsewhere) {
    struct Row {
        const char* label;
        int rangeStart;
        int rangeEnd;
        int editStart;
        int editEnd;
        const char16_t* inserted;
        int expectedStart;
        int expectedEnd;
    };
    // An insertion at the start pushes the whole range along, while one at its end stays outside.
    // Deleting 2 to 5 leaves one unit of 3 to 6, which lands at 2 to 3; replacing one unit inside
    // by three moves the end from 6 to 8.
    const Row rows[] = {
        {"insert before", 3, 6, 1, 1, u"ab", 5, 8},
        {"insert at the start", 3, 6, 3, 3, u"ab", 5, 8},
        {"insert inside", 3, 6, 4, 4, u"ab", 3, 8},
        {"insert at the end", 3, 6, 6, 6, u"ab", 3, 6},
        {"insert after", 3, 6, 8, 8, u"ab", 3, 6},
        {"insert at a collapsed range", 5, 5, 5, 5, u"ab", 7, 7},
        {"delete over the start", 3, 6, 2, 5, u"", 2, 3},
        {"delete the whole range", 3, 6, 2, 7, u"", 2, 2},
        {"replace inside", 3, 6, 4, 5, u"xyz", 3, 8},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        auto document = documentWith(u"0123456789");
        // Taken before the edit, which goes through a second range. A new document for each row
        // keeps the offsets independent.
        auto tracked = range(document.get(), row.rangeStart, row.rangeEnd);
        put(range(document.get(), row.editStart, row.editEnd).get(), "Text", Variant(row.inserted));
        EXPECT_EQ(getInteger(tracked.get(), "Start"), row.expectedStart);
        EXPECT_EQ(getInteger(tracked.get(), "End"), row.expectedEnd);
    }
}

TEST_F(Ranges, SelectionRangeTracksEditsNotLaterMoves) {
    auto document = documentWith(u"0123456789");
    call(range(document.get(), 2, 4).get(), "Select");
    // This range is separate from the selection: selecting 8 to 9 afterwards leaves it at 2 to 4,
    // and the two units put in at 0 then move both by 2.
    auto kept = getObject(selection().get(), "Range");
    call(range(document.get(), 8, 9).get(), "Select");
    put(range(document.get(), 0, 0).get(), "Text", Variant(u"--"));
    EXPECT_EQ(getInteger(kept.get(), "Start"), 4);
    EXPECT_EQ(getInteger(kept.get(), "End"), 6);
    EXPECT_EQ(getInteger(selection().get(), "Start"), 10);
}

TEST_F(Ranges, BookmarksFollowTypingAsWordsDo) {
    auto document = documentWith(u"0123456789");
    auto bookmarks = getObject(document.get(), "Bookmarks");
    callNamed(bookmarks.get(), "Add",
              {{"Range", Variant(range(document.get(), 5, 5))}, {"Name", Variant(u"point")}});
    callNamed(bookmarks.get(), "Add",
              {{"Range", Variant(range(document.get(), 1, 3))}, {"Name", Variant(u"span")}});
    // Typing at a collapsed bookmark leaves it collapsed, after the text.
    for (int pass = 0; pass < 2; ++pass) {
        callNamed(selection().get(), "Goto", {{"What", Variant(-1)}, {"Name", Variant(u"point")}});
        call(selection().get(), "TypeText", {Variant(u"ab")});
    }
    auto point = callObject(bookmarks.get(), "Item", {Variant(u"point")});
    // The position is the telling check: two units per pass take it from 5 to 7 to 9. A bookmark
    // left at 5 would give the same text, since the second "ab" would go in before the first.
    EXPECT_EQ(getInteger(point.get(), "Start"), 9);
    EXPECT_EQ(getInteger(point.get(), "End"), 9);
    EXPECT_EQ(documentText(document.get()), u"01234abab56789");
    // Text inserted inside a bookmark grows it.
    put(range(document.get(), 2, 2).get(), "Text", Variant(u"++"));
    auto span = callObject(bookmarks.get(), "Item", {Variant(u"SPAN")});
    EXPECT_EQ(getText(getObject(span.get(), "Range").get(), "Text"), u"1++2");
    // Adding an existing name moves the bookmark.
    callNamed(bookmarks.get(), "Add",
              {{"Range", Variant(range(document.get(), 0, 1))}, {"Name", Variant(u"span")}});
    EXPECT_EQ(getInteger(bookmarks.get(), "Count"), 2);
    // The object was fetched before the move and still reads the new end, so it follows the
    // bookmark, not the place it had.
    EXPECT_EQ(getInteger(span.get(), "End"), 1);
}

TEST_F(Ranges, BookmarkCollectionListsSortsAndRefuses) {
    auto document = documentWith(u"0123456789");
    auto bookmarks = getObject(document.get(), "Bookmarks");
    auto add = [&](int start, const char16_t* name) {
        callNamed(bookmarks.get(), "Add",
                  {{"Range", Variant(range(document.get(), start, start + 1))}, {"Name", Variant(name)}});
    };
    add(6, u"alpha");
    add(2, u"beta");
    add(4, u"_hidden");
    // A name beginning with an underscore stays out of Count until ShowHidden is set. The default
    // order is by name and lists "alpha" (at 6) first; sorting 1 goes by position and lists "beta"
    // (at 2) first.
    EXPECT_EQ(getInteger(bookmarks.get(), "Count"), 2);
    EXPECT_EQ(getText(callObject(bookmarks.get(), "Item", {Variant(1)}).get(), "Name"), u"alpha");
    put(bookmarks.get(), "DefaultSorting", Variant(1));
    EXPECT_EQ(getText(callObject(bookmarks.get(), "Item", {Variant(1)}).get(), "Name"), u"beta");
    put(bookmarks.get(), "ShowHidden", Variant(true));
    EXPECT_EQ(getInteger(bookmarks.get(), "Count"), 3);
    EXPECT_TRUE(get(bookmarks.get(), "ShowHidden").boolean());
    EXPECT_EQ(getInteger(bookmarks.get(), "DefaultSorting"), 1);
    EXPECT_TRUE(call(bookmarks.get(), "Exists", {Variant(u"ALPHA")}).boolean());
    EXPECT_FALSE(call(bookmarks.get(), "Exists", {Variant(u"gamma")}).boolean());

    std::string invalid =
        failureOf(bookmarks.get(), "Add", {Variant(range(document.get(), 0, 1)), Variant(u"1st")});
    EXPECT_NE(invalid.find("\"1st\" is not a valid bookmark name"), std::string::npos) << invalid;
    // Arguments go by position here: the name is the fourth, so the two between are passed as
    // empty values.
    std::string missing =
        failureOf(selection().get(), "Goto", {Variant(-1), Variant(), Variant(), Variant(u"nowhere")});
    EXPECT_NE(missing.find("no bookmark named \"nowhere\""), std::string::npos) << missing;
    std::string index = failureOf(bookmarks.get(), "Item", {Variant(7)});
    EXPECT_NE(index.find("index 7"), std::string::npos) << index;
}

} // namespace
} // namespace wordservertest
