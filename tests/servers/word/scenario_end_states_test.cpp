/*
 * Runs whole editing sessions on sample documents and compares the end state with the text read
 * beforehand. Tests open a sample with openSample or type their own text, and reach frames, tables
 * and cells through helpers that look up the first item of a collection again on each call. The
 * word scan hands its result as a pair of values to selectFound, and a paste or a formatting step
 * then works on the selection. Objects are fetched anew for most steps, so the edits must live in
 * the document and not in the objects.
 */
#include "word_test_support.h"

#include <QFile>
#include <QImage>

// Each test drives the object model as one scenario does, with the same
// members, kinds and values, and checks the state the scenario relies on.
namespace wordservertest {
namespace {

class Scenarios : public WordTest {
protected:
    // OpenSampleDocument: Visible, Documents.Open with its fifteen arguments
    // by reference, then the active document.
    ComPtr<IDispatch> openSample(const char* name) {
        put(application(), "Visible", Variant(true));
        // The arguments built below point at the elements of this vector, so it has to outlive the
        // call and must not grow in between.
        std::vector<Variant> values = openArguments(samplePath(name));
        std::vector<Variant> arguments;
        for (auto& value : values)
            arguments.push_back(Variant::byRef(&value));
        call(getObject(application(), "Documents").get(), "Open", arguments);
        // Taken as the active document, not from the result of Open, so this relies on opening to
        // activate it.
        return activeDocument();
    }

    ComPtr<IDispatch> rangeByReference(IDispatch* document, Variant& start, Variant& end) {
        // Passes the addresses of the caller's own values, so a caller can change one and ask
        // again with the same variables.
        return callObject(document, "Range", {Variant::byRef(&start), Variant::byRef(&end)});
    }

    // ScanForWord: every seven-unit window of the document compared with
    // "Picture"; the last match wins, empty values when none.
    std::pair<Variant, Variant> scanForWord(IDispatch* document) {
        Variant foundStart, foundEnd;
        const auto length = static_cast<int>(documentText(document).size());
        // The last window ends one unit before the end of the text. "Picture." has 8 units and
        // gets one window at 0; "Picture" has 7, the bound is -1 and nothing is read; in "A
        // Picture" the word starts at 2 but the last window at 1. The length is an int because an
        // unsigned one would wrap below 8.
        for (int i = 0; i <= length - 8; ++i) {
            Variant start(i), end(i + 7);
            if (getText(rangeByReference(document, start, end).get(), "Text") == u"Picture") {
                foundStart = Variant(i);
                foundEnd = Variant(i + 7);
            }
        }
        return {foundStart, foundEnd};
    }

    void selectFound(IDispatch* document, std::pair<Variant, Variant>& found) {
        // Two empty values count as 0, so without a match this selects the collapsed place at the
        // start.
        call(rangeByReference(document, found.first, found.second).get(), "Select");
    }

    ComPtr<IDispatch> firstFrame(IDispatch* document) {
        // Looks the frame up by its place in the collection each time, so once a new frame is
        // listed ahead of an older one, the new one is meant.
        return callObject(getObject(document, "Frames").get(), "Item", {Variant(1)});
    }
    ComPtr<IDispatch> firstTable(IDispatch* document) {
        return callObject(getObject(document, "Tables").get(), "Item", {Variant(1)});
    }
    ComPtr<IDispatch> cell(IDispatch* document, int row, int column) {
        return callObject(firstTable(document).get(), "Cell", {Variant(row), Variant(column)});
    }
    int countOf(const std::u16string& text, const std::u16string& word) {
        int count = 0;
        for (auto at = text.find(word); at != std::u16string::npos; at = text.find(word, at + 1))
            ++count;
        return count;
    }
};

TEST_F(Scenarios, SearchAndReplaceReplacesTheFirstOfThreeXMen) {
    auto document = openSample("3.doc");
    const std::u16string before = documentText(document.get());
    ASSERT_EQ(countOf(before, u"X-Man"), 3);
    auto whole = callObject(document.get(), "Range", {Variant::missing(), Variant::missing()});
    Variant findText(u"X-Man"), replaceWith(u"M_A_T_R_I_X"), replace(1), empty;
    // Fifteen arguments by position: the text to find, eight empty ones, the replacement as the
    // tenth, the replace mode as the eleventh, and four more empty ones. All the empty ones point
    // at the same value.
    std::vector<Variant> arguments = {Variant::byRef(&findText)};
    for (int i = 0; i < 8; ++i)
        arguments.push_back(Variant::byRef(&empty));
    arguments.push_back(Variant::byRef(&replaceWith));
    arguments.push_back(Variant::byRef(&replace));
    for (int i = 0; i < 4; ++i)
        arguments.push_back(Variant::byRef(&empty));
    call(getObject(whole.get(), "Find").get(), "Execute", arguments);
    put(application(), "Visible", Variant(true));

    const std::u16string after = documentText(document.get());
    EXPECT_EQ(countOf(after, u"X-Man"), 2);
    EXPECT_EQ(countOf(after, u"M_A_T_R_I_X"), 1);
    // The counts show that one of three was replaced; the position shows that it was the first.
    EXPECT_EQ(after.find(u"M_A_T_R_I_X"), before.find(u"X-Man"));
    EXPECT_FALSE(get(document.get(), "Saved").boolean());
}

TEST_F(Scenarios, PageSetupMakesASquareLandscapePageWithItsMargins) {
    auto document = openSample("3.doc");
    // Has to be read before the page shrinks, for the comparison at the end.
    const int pagesBefore = call(document.get(), "ComputeStatistics", {Variant(2)}).i4();
    auto assign = [&](const char* member, float centimetres) {
        // The application converts at 72 points to 2.54 cm, so 10 cm give 283.46457 and 2.5 cm
        // give 70.86614, the values expected below.
        Variant points = call(application(), "CentimetersToPoints", {Variant(centimetres)});
        put(getObject(activeDocument().get(), "PageSetup").get(), member, points);
    };
    assign("PageWidth", 10.0f);
    assign("PageHeight", 10.0f);
    // Width and height are equal, so the size checks below hold whether or not turning the page
    // swaps them.
    put(getObject(activeDocument().get(), "PageSetup").get(), "Orientation", Variant(1));
    assign("TopMargin", 2.0f);
    assign("BottomMargin", 2.0f);
    assign("LeftMargin", 2.5f);
    assign("RightMargin", 2.0f);
    put(getObject(application(), "Options").get(), "CheckSpellingAsYouType", Variant(false));
    put(getObject(application(), "Options").get(), "CheckGrammarAsYouType", Variant(false));
    put(application(), "Visible", Variant(true));

    auto page = getObject(document.get(), "PageSetup");
    EXPECT_FLOAT_EQ(getSingle(page.get(), "PageWidth"), 283.46457f);
    EXPECT_FLOAT_EQ(getSingle(page.get(), "PageHeight"), 283.46457f);
    EXPECT_EQ(getInteger(page.get(), "Orientation"), 1);
    EXPECT_FLOAT_EQ(getSingle(page.get(), "TopMargin"), 56.692913f);
    EXPECT_FLOAT_EQ(getSingle(page.get(), "BottomMargin"), 56.692913f);
    EXPECT_FLOAT_EQ(getSingle(page.get(), "LeftMargin"), 70.86614f);
    EXPECT_FLOAT_EQ(getSingle(page.get(), "RightMargin"), 56.692913f);
    auto options = getObject(application(), "Options");
    EXPECT_FALSE(get(options.get(), "CheckSpellingAsYouType").boolean());
    EXPECT_FALSE(get(options.get(), "CheckGrammarAsYouType").boolean());
    EXPECT_EQ(pagesBefore, 1);
    // The margins leave about 156 by 170 points for text on each page, so what fitted on one page
    // now needs more than three.
    EXPECT_GT(call(document.get(), "ComputeStatistics", {Variant(2)}).i4(), 3);
}

TEST_F(Scenarios, TheLateBoundDocumentHasItsTextTableBookmarkAndFile) {
    IDispatch* word = application();
    call(getObject(word, "Documents").get(), "Add");
    put(getObject(getObject(word, "Selection").get(), "Font").get(), "Size", Variant(12));
    call(getObject(word, "Selection").get(), "TypeText", {Variant(u"Текст:")});
    // Nothing is selected, so bold applies to what is typed next and "Текст:" stays plain, as the
    // check confirms for 0 to 6.
    put(getObject(getObject(word, "Selection").get(), "Font").get(), "Bold", Variant(true));
    // "\r\n" makes a single paragraph mark. "Текст:" takes 0 to 6, the mark 6 to 7 and the 13
    // units of "New string..." 7 to 20; with the mark after them that is the 21 units compared
    // below.
    call(getObject(word, "Selection").get(), "TypeText", {Variant(u"\r\nNew string...")});
    {
        Variant tableRange = get(getObject(word, "Selection").get(), "Range");
        callNamed(getObject(getObject(word, "ActiveDocument").get(), "Tables").get(), "Add",
                  {{"Range", tableRange}, {"NumRows", Variant(5)}, {"NumColumns", Variant(3)}});
    }
    // Adding the same name again moves the bookmark, so one is left after four passes. Each of the
    // three moves goes one cell to the right and wraps at the end of a row: from (1, 1) over (1,
    // 2) and (1, 3) to (2, 1), where "klop" stays.
    for (int pass = 0; pass < 4; ++pass) {
        Variant here = get(getObject(word, "Selection").get(), "Range");
        callNamed(getObject(getObject(word, "ActiveDocument").get(), "Bookmarks").get(), "Add",
                  {{"Range", here}, {"Name", Variant(u"klop")}});
        put(getObject(getObject(word, "ActiveDocument").get(), "Bookmarks").get(), "DefaultSorting",
            Variant(0));
        put(getObject(getObject(word, "ActiveDocument").get(), "Bookmarks").get(), "ShowHidden",
            Variant(false));
        if (pass < 3)
            callNamed(getObject(word, "Selection").get(), "MoveRight", {{"Unit", Variant(12)}});
    }
    for (int pass = 0; pass < 4; ++pass) {
        // Typing at the collapsed bookmark leaves it behind the new text, so each pass appends.
        // Four times seven units end up in one cell, with the bookmark at its end.
        callNamed(getObject(word, "Selection").get(), "Goto",
                  {{"What", Variant(-1)}, {"Name", Variant(u"klop")}});
        call(getObject(word, "Selection").get(), "TypeText", {Variant(u"_X_X_X_")});
    }
    const QString path = folder() + "/sample.doc";
    call(getObject(word, "ActiveDocument").get(), "SaveAs", {Variant(path.toStdU16String())});

    // Runs twice, on the live document and on the one read back from the file, so what it checks
    // also has to survive saving. The assertion on the table count leaves the lambda, not the
    // whole test.
    auto check = [&](IDispatch* document) {
        const std::u16string text = documentText(document);
        EXPECT_EQ(text.substr(0, 21), u"Текст:\rNew string...\r");
        auto font = [&](int start, int end) { return getObject(range(document, start, end).get(), "Font"); };
        EXPECT_EQ(getSingle(font(0, 6).get(), "Size"), 12.0f);
        EXPECT_EQ(getInteger(font(0, 6).get(), "Bold"), 0);
        EXPECT_EQ(getInteger(font(7, 20).get(), "Bold"), -1);
        auto tables = getObject(document, "Tables");
        ASSERT_EQ(getInteger(tables.get(), "Count"), 1);
        EXPECT_EQ(getInteger(getObject(firstTable(document).get(), "Rows").get(), "Count"), 5);
        EXPECT_EQ(getInteger(getObject(firstTable(document).get(), "Columns").get(), "Count"), 3);
        auto target = getObject(cell(document, 2, 1).get(), "Range");
        EXPECT_EQ(getText(target.get(), "Text"), u"_X_X_X__X_X_X__X_X_X__X_X_X_");
        auto klop = callObject(getObject(document, "Bookmarks").get(), "Item", {Variant(u"klop")});
        EXPECT_EQ(getInteger(klop.get(), "Start"), getInteger(target.get(), "End"));
        EXPECT_EQ(getInteger(klop.get(), "End"), getInteger(target.get(), "End"));
        EXPECT_EQ(getInteger(getObject(document, "Bookmarks").get(), "Count"), 1);
    };
    auto document = getObject(word, "ActiveDocument");
    check(document.get());
    EXPECT_EQ(getText(document.get(), "Name"), u"sample.doc");
    // Closed first, so that the second check works on what the file holds.
    call(document.get(), "Close");
    check(open(path).get());
}

TEST_F(Scenarios, TextRangesAreFormattedExtendedAndRead) {
    auto document = openSample("opit.doc");
    const std::u16string before = documentText(document.get());
    Variant a(15), b(35);
    // Keeps 15 to 35 although the variable behind its start is set to 25 right after; the ranges
    // below use the new value.
    auto marker = rangeByReference(document.get(), a, b);
    a = Variant(25);
    put(getObject(rangeByReference(document.get(), a, b).get(), "Font").get(), "Bold", Variant(1));
    put(getObject(rangeByReference(document.get(), a, b).get(), "Font").get(), "Size", Variant(14.0f));
    put(getObject(rangeByReference(document.get(), a, b).get(), "Font").get(), "Color", Variant(255));
    call(marker.get(), "InsertAfter", {Variant(u"-- INSERTED --")});
    // The insertion went in at 35, the end of this range, so 25 to 35 still reads the ten units it
    // had before.
    const std::u16string read = getText(rangeByReference(document.get(), a, b).get(), "Text");

    EXPECT_EQ(read, before.substr(25, 10));
    const std::u16string after = documentText(document.get());
    EXPECT_EQ(after, before.substr(0, 35) + u"-- INSERTED --" + before.substr(35));
    // InsertAfter extends the range it is called on: the 14 inserted units take its end from 35 to
    // 49.
    EXPECT_EQ(getText(marker.get(), "Text"), before.substr(15, 20) + u"-- INSERTED --");
    auto formatted = getObject(rangeByReference(document.get(), a, b).get(), "Font");
    EXPECT_EQ(getInteger(formatted.get(), "Bold"), -1);
    EXPECT_EQ(getSingle(formatted.get(), "Size"), 14.0f);
    EXPECT_EQ(getInteger(formatted.get(), "Color"), 255);
    EXPECT_EQ(getInteger(getObject(range(document.get(), 16, 25).get(), "Font").get(), "Bold"), 0);
    EXPECT_EQ(getInteger(getObject(range(document.get(), 35, 49).get(), "Font").get(), "Color"), 255)
        << "the inserted text takes the format of the character before it";
}

TEST_F(Scenarios, StatisticsOfTheSampleDocument) {
    auto document = openSample("opit.doc");
    auto statistic = [&](int which) {
        return call(document.get(), "ComputeStatistics", {Variant(which), Variant::missing()}).i4();
    };
    // The expected numbers belong to this sample file and change with its text.
    EXPECT_EQ(statistic(0), 127);
    EXPECT_EQ(statistic(3), 498);
    EXPECT_EQ(statistic(5), 621);
    EXPECT_EQ(statistic(2), 1);
}

TEST_F(Scenarios, TheScanSelectsTheLastPicture) {
    auto document = openSample("opit.doc");
    const std::u16string text = documentText(document.get());
    auto found = scanForWord(document.get());
    selectFound(document.get(), found);
    EXPECT_EQ(getText(selection().get(), "Text"), u"Picture");
    EXPECT_EQ(getInteger(selection().get(), "Start"), static_cast<int>(text.rfind(u"Picture")));
}

TEST_F(Scenarios, TheScanAtItsEdges) {
    struct Row {
        const char* label;
        const char16_t* text;
        int start;
        int end;
    };
    // In "Picture one, Picture two" the second word starts at 13 and overwrites the match at 0.
    // "Picturesque" matches at 16 because the scan compares seven units and does not look for the
    // end of a word. Rows without a match expect 0 to 0, the selection that empty bounds give.
    const Row rows[] = {
        {"eight units: one window", u"Picture.", 0, 7},
        {"seven units: no scan, empty bounds", u"Picture", 0, 0},
        {"at the very end: not found", u"A Picture", 0, 0},
        {"two: the later one", u"Picture one, Picture two", 13, 20},
        {"other cases do not match", u"picture PICTURE Picturesque", 16, 23},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        auto document = documentWith(row.text);
        auto found = scanForWord(document.get());
        selectFound(document.get(), found);
        EXPECT_EQ(getInteger(selection().get(), "Start"), row.start);
        EXPECT_EQ(getInteger(selection().get(), "End"), row.end);
    }
}

TEST_F(Scenarios, APictureReplacesTheFoundWordOrGoesToTheStart) {
    QImage picture(samplePath("AtExpl.jpg"));
    // QImage is null when the file cannot be loaded; stopping here keeps a missing sample from
    // looking like a failed paste.
    ASSERT_FALSE(picture.isNull());
    clipboard_.setImage(picture);
    auto document = openSample("opit.doc");
    const std::u16string before = documentText(document.get());
    auto found = scanForWord(document.get());
    selectFound(document.get(), found);
    call(getObject(application(), "Selection").get(), "Paste");
    const std::u16string after = documentText(document.get());
    const auto at = before.rfind(u"Picture");
    // Seven units give way to the single U+0001 of the picture, so the text ends up six units
    // shorter.
    EXPECT_EQ(after, before.substr(0, at) + u"\x01" + before.substr(at + 7));

    auto plain = documentWith(u"no such word here");
    auto none = scanForWord(plain.get());
    selectFound(plain.get(), none);
    call(getObject(application(), "Selection").get(), "Paste");
    EXPECT_EQ(documentText(plain.get()), u"\x01no such word here");
}

TEST_F(Scenarios, APictureInAFrameSizedPlacedAndResized) {
    QImage picture(samplePath("AtExpl.jpg"));
    ASSERT_FALSE(picture.isNull());
    clipboard_.setImage(picture);
    const float width = 52.0f;
    const float height = 27.0f;
    // The second pass opens the sample again without the first having been closed or saved, and
    // finds the first frame still there. That is why the number of frames equals the pass.
    for (int click = 1; click <= 2; ++click) {
        SCOPED_TRACE(click);
        auto document = openSample("opit.doc");
        Variant start(1), end(2);
        call(getObject(document.get(), "Frames").get(), "Add",
             {Variant(rangeByReference(document.get(), start, end))});
        // A second click's frame takes the first frame's content after it.
        EXPECT_EQ(getInteger(getObject(document.get(), "Frames").get(), "Count"), click);
        put(firstFrame(document.get()).get(), "Height", Variant(height));
        put(firstFrame(document.get()).get(), "Width", Variant(width));
        // With the frame selected, the paste replaces its content and leaves the text around it
        // alone.
        call(firstFrame(document.get()).get(), "Select");
        call(getObject(application(), "Selection").get(), "Paste");
        put(firstFrame(document.get()).get(), "VerticalPosition", Variant(30.0f));
        put(firstFrame(document.get()).get(), "HorizontalPosition", Variant(50.0f));
        put(firstFrame(document.get()).get(), "HorizontalDistanceFromText", Variant(10.0f));
        put(firstFrame(document.get()).get(), "VerticalDistanceFromText", Variant(10.0f));
        // These replace the 27 by 52 set before the paste: 27 * 4 is 108 and 52 * 2 is 104, the
        // sizes checked below.
        put(firstFrame(document.get()).get(), "Height", Variant(static_cast<float>(27 * 4)));
        put(firstFrame(document.get()).get(), "Width", Variant(static_cast<float>(52 * 2)));

        // The paste fills the first frame listed; the second keeps the
        // first click's picture.
        EXPECT_EQ(getInteger(getObject(document.get(), "Frames").get(), "Count"), click);
        auto frame = firstFrame(document.get());
        EXPECT_EQ(getSingle(frame.get(), "Width"), 104.0f);
        EXPECT_EQ(getSingle(frame.get(), "Height"), 108.0f);
        EXPECT_EQ(getSingle(frame.get(), "VerticalPosition"), 30.0f);
        EXPECT_EQ(getSingle(frame.get(), "HorizontalPosition"), 50.0f);
        EXPECT_EQ(getSingle(frame.get(), "HorizontalDistanceFromText"), 10.0f);
        EXPECT_EQ(getSingle(frame.get(), "VerticalDistanceFromText"), 10.0f);
        const std::u16string text = documentText(document.get());
        // The picture took the place of the heading's second character only.
        EXPECT_NE(text.find(u"Ntes on images"), std::u16string::npos) << "the heading was pasted over";
        // Opening mark, picture, end mark: the first frame holds the picture and nothing else, on
        // both passes.
        EXPECT_EQ(text.substr(0, 3), u"\a\x01\a");
    }
}

TEST_F(Scenarios, ATableAddedAt290BecomesTheFirstAndIsEdited) {
    for (int click = 1; click <= 2; ++click) {
        SCOPED_TRACE(click);
        auto document = openSample("tables.doc");
        Variant start(290), end(292), empty;
        auto place = rangeByReference(document.get(), start, end);
        call(getObject(document.get(), "Tables").get(), "Add",
             {Variant(place), Variant(10), Variant(6), Variant::byRef(&empty), Variant::byRef(&empty)});
        const int columns = getInteger(getObject(firstTable(document.get()).get(), "Columns").get(), "Count");
        const int rows = getInteger(getObject(firstTable(document.get()).get(), "Rows").get(), "Count");
        put(getObject(cell(document.get(), 2, 2).get(), "Range").get(), "Text", Variant(u"MaTriX"));
        // Column 6 and row 6 are shaded through their own objects, while the checks below read the
        // shading cell by cell.
        put(getObject(
                callObject(getObject(firstTable(document.get()).get(), "Columns").get(), "Item", {Variant(6)})
                    .get(),
                "Shading")
                .get(),
            "Texture", Variant(200));
        put(getObject(
                callObject(getObject(firstTable(document.get()).get(), "Rows").get(), "Item", {Variant(6)})
                    .get(),
                "Shading")
                .get(),
            "Texture", Variant(200));
        call(cell(document.get(), 1, 2).get(), "Select");
        // Setting the text leaves the new text selected, so the three font settings that follow
        // reach "xXx" and nothing has to be selected again.
        put(getObject(application(), "Selection").get(), "Text", Variant(u"xXx"));
        put(getObject(getObject(application(), "Selection").get(), "Font").get(), "Color", Variant(255));
        put(getObject(getObject(application(), "Selection").get(), "Font").get(), "Italic", Variant(1));
        put(getObject(getObject(application(), "Selection").get(), "Font").get(), "Size", Variant(16.0f));

        EXPECT_EQ(rows, 10);
        EXPECT_EQ(columns, 6);
        // The sample has one table of its own and each pass adds another, the earlier one staying
        // in the document.
        EXPECT_EQ(getInteger(getObject(document.get(), "Tables").get(), "Count"), click + 1);
        EXPECT_EQ(getText(getObject(cell(document.get(), 2, 2).get(), "Range").get(), "Text"), u"MaTriX");
        for (int index = 1; index <= 10; ++index) {
            EXPECT_EQ(getInteger(getObject(cell(document.get(), index, 6).get(), "Shading").get(), "Texture"),
                      200);
            // The table has ten rows but six columns, so the walk along row 6 stops at column 6.
            // Cell (6, 6) belongs to both.
            if (index <= 6) {
                EXPECT_EQ(
                    getInteger(getObject(cell(document.get(), 6, index).get(), "Shading").get(), "Texture"),
                    200);
            }
        }
        // Lies next to the shaded row and column but in neither, so it shows that the shading did
        // not spread.
        EXPECT_EQ(getInteger(getObject(cell(document.get(), 5, 5).get(), "Shading").get(), "Texture"), 0);
        auto xxx = getObject(cell(document.get(), 1, 2).get(), "Range");
        EXPECT_EQ(getText(xxx.get(), "Text"), u"xXx");
        auto font = getObject(xxx.get(), "Font");
        EXPECT_EQ(getInteger(font.get(), "Color"), 255);
        EXPECT_EQ(getInteger(font.get(), "Italic"), -1);
        EXPECT_EQ(getSingle(font.get(), "Size"), 16.0f);
        EXPECT_EQ(getText(selection().get(), "Text"), u"xXx");
        EXPECT_EQ(getInteger(selection().get(), "Start"), getInteger(xxx.get(), "Start"));
    }
}

} // namespace
} // namespace wordservertest
