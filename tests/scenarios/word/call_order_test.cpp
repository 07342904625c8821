// Each Word scenario against the recording Word, compared with the calls its
// Part lists (expected_calls.h).

#include "expected_calls.h"
#include "platform/com/running_object_table.h"
#include "platform/typelib/word_library.h"
#include "scenario_fixture.h"
#include "scenarios/word/document_statistics.h"
#include "scenarios/word/find_and_select_word.h"
#include "scenarios/word/launch_word.h"
#include "scenarios/word/new_document_by_late_binding.h"
#include "scenarios/word/open_document.h"
#include "scenarios/word/page_setup.h"
#include "scenarios/word/search_and_replace.h"
#include "scenarios/word/table_rows_and_columns.h"
#include "scenarios/word/text_ranges.h"

#include <algorithm>

namespace scenariostest {
namespace {

using CallOrderTest = RecordingWordTest;

// Counts whole lines that are exactly equal, not lines that contain the text.
int countOf(const Calls& calls, const std::string& line) {
    return static_cast<int>(std::count(calls.begin(), calls.end(), line));
}

// The serial number tells one recording object from another, even when both stand for a document.
// An interface that is not a recording object gives 0.
int boundDocument(oleserver::WordDocument& component) {
    auto* object = dynamic_cast<RecordingWord*>(component.defaultInterface().get());
    return object ? object->serial() : 0;
}

TEST_F(CallOrderTest, LaunchWordConnectsOnceAndShowsWordOnEveryClick) {
    // Connecting happens inside the click and leaves no line in the journal; it shows only in the
    // factory count and the subscriptions.
    scenarios::Button11Click(WordApplication1);
    EXPECT_EQ(state->journal, Calls{visibleTrue});
    EXPECT_TRUE(WordApplication1.isConnected());

    // The journal grows by the same line, while one creation and one subscription show that the
    // second click reuses the connection.
    scenarios::Button11Click(WordApplication1);
    EXPECT_EQ(state->journal, (Calls{visibleTrue, visibleTrue}));
    EXPECT_EQ(factoryCreations, 1);
    EXPECT_EQ(state->subscriptions, Calls{"Advise _Application"});
}

TEST_F(CallOrderTest, OpenDocumentOpensThreeDocAndBindsTheActiveDocument) {
    // The kind is checked before the click because the click itself changes it to
    // ckAttachToInterface, as tested below.
    EXPECT_EQ(WordDocument1.ConnectKind(), oleserver::ckRunningOrNew);
    scenarios::Button11Click(WordApplication1);
    scenarios::Button1Click(WordApplication1, WordDocument1);

    Calls expected = {visibleTrue};
    append(expected, openSampleDocumentCalls(testProgramFolder() + "3.doc"));
    EXPECT_EQ(state->journal, expected);
    EXPECT_EQ(factoryCreations, 1) << "the Word launched first is used";
    EXPECT_EQ(WordDocument1.ConnectKind(), oleserver::ckAttachToInterface);
    // Documents.Open and ActiveDocument hand out different recording objects, so the serials show
    // which of the two the component was bound to.
    EXPECT_EQ(boundDocument(WordDocument1), state->lastResultOf["_Application.ActiveDocument"]);
    EXPECT_NE(boundDocument(WordDocument1), state->lastResultOf["Documents.Open"]);
    EXPECT_EQ(state->subscriptions, (Calls{"Advise _Application", "Advise _Document"}));

    // A second opening lets go of the first binding before it binds anew.
    scenarios::Button1Click(WordApplication1, WordDocument1);
    // lastResultOf keeps the latest result for a member, so this compares with the document of the
    // second opening, not the first.
    EXPECT_EQ(boundDocument(WordDocument1), state->lastResultOf["_Application.ActiveDocument"]);
    EXPECT_EQ(state->subscriptions,
              (Calls{"Advise _Application", "Advise _Document", "Unadvise _Document", "Advise _Document"}));
}

TEST_F(CallOrderTest, SearchAndReplaceExecutesOneFindOverTheWholeDocument) {
    // No launch click comes first here, so the expected calls begin with the opening and
    // visibleTrue stands at the very end.
    scenarios::Button4Click(WordApplication1, WordDocument1);

    Calls expected = openSampleDocumentCalls(testProgramFolder() + "3.doc");
    // Execute gets fifteen arguments, all by reference: the search text is the first, the
    // replacement the tenth, and the ones not used are sent as Empty.
    append(expected,
           {
               "_Document.Range method(" + omitted + ", " + omitted + ")",
               "Range(whole).Find get()",
               "Find.Execute method(&BStr:X-Man, &Empty, &Empty, &Empty, &Empty, &Empty, &Empty, &Empty,"
               " &Empty, &BStr:M_A_T_R_I_X, &I4:1, &Empty, &Empty, &Empty, &Empty)",
               visibleTrue,
           });
    EXPECT_EQ(state->journal, expected);
}

TEST_F(CallOrderTest, PageSetupMakesItsThirtyTwoCallsInOrder) {
    scenarios::Button5Click(WordApplication1, WordDocument1);

    // One length costs four calls: the conversion, then the way from the application to PageSetup,
    // walked again for each value. The points are written out because no single factor gives them:
    // 10 and 2.5 come to 28.35 a centimetre, but 2 comes to 28.375.
    auto length = [](const std::string& centimetres, const std::string& member, const std::string& points) {
        return Calls{"_Application.CentimetersToPoints method(R4:" + centimetres + ")",
                     "_Application.ActiveDocument get()", "_Document.PageSetup get()",
                     "PageSetup." + member + " put(R4:" + points + ")"};
    };
    Calls afterOpening;
    append(afterOpening, length("10", "PageWidth", "283.5"));
    append(afterOpening, length("10", "PageHeight", "283.5"));
    // Orientation needs no conversion, so it takes three calls instead of four.
    append(afterOpening, {"_Application.ActiveDocument get()", "_Document.PageSetup get()",
                          "PageSetup.Orientation put(I4:1)"});
    append(afterOpening, length("2", "TopMargin", "56.75"));
    append(afterOpening, length("2", "BottomMargin", "56.75"));
    append(afterOpening, length("2.5", "LeftMargin", "70.875"));
    append(afterOpening, length("2", "RightMargin", "56.75"));
    append(afterOpening,
           {"_Application.Options get()", "Options.CheckSpellingAsYouType put(Bool:0)",
            "_Application.Options get()", "Options.CheckGrammarAsYouType put(Bool:0)", visibleTrue});
    // Six lengths of four calls make 24, the orientation adds 3, and the two options with
    // visibleTrue add 5. The check stops the test if this list itself is miscounted.
    ASSERT_EQ(afterOpening.size(), 32u);

    Calls expected = openSampleDocumentCalls(testProgramFolder() + "3.doc");
    append(expected, afterOpening);
    EXPECT_EQ(state->journal, expected);
}

// The new document by member names, after Word is found or made: every call
// a lookup and the call.
Calls lateBindingCalls() {
    Calls calls;
    // byName gives two lines, the lookup and the call. Reads show "method|get" because a
    // late-bound caller cannot tell a property from a method and sends both flags.
    append(calls, byName("Documents", "_Application.Documents method|get()"));
    append(calls, byName("Add", "Documents.Add method()"));

    append(calls, byName("Selection", "_Application.Selection method|get()"));
    append(calls, byName("Font", "Selection.Font method|get()"));
    append(calls, byName("Size", "Font.Size put(I4:12)"));

    append(calls, byName("Selection", "_Application.Selection method|get()"));
    append(calls, byName("TypeText", "Selection.TypeText method(BStr:Текст:)"));

    append(calls, byName("Selection", "_Application.Selection method|get()"));
    append(calls, byName("Font", "Selection.Font method|get()"));
    append(calls, byName("Bold", "Font.Bold put(Bool:-1)"));

    append(calls, byName("Selection", "_Application.Selection method|get()"));
    append(calls, byName("TypeText", "Selection.TypeText method(BStr:\r\nNew string...)"));

    append(calls, byName("Selection", "_Application.Selection method|get()"));
    append(calls, byName("Range", "Selection.Range method|get()"));
    append(calls, byName("ActiveDocument", "_Application.ActiveDocument method|get()"));
    append(calls, byName("Tables", "_Document.Tables method|get()"));
    // One lookup fetches the ids of the member and of its argument names together, so a call with
    // named arguments still takes two lines. The lookup lists the names in the opposite order to
    // the call.
    append(calls,
           byName("Add [NumColumns, NumRows, Range]",
                  "Tables.Add method(Range=Dispatch:Range(selection), NumRows=I4:5, NumColumns=I4:3)"));
    // Sizes are written as two lines times the number of calls: 2 to add the document, 3 for the
    // size, 2 to type, 3 for bold, 2 to type and 5 for the table make 17.
    EXPECT_EQ(calls.size(), 2u * 17);

    Calls bookmarks;
    // Each of the four passes makes 11 calls, and the first three also move right with 2 more: 44
    // + 6 = 50. Nothing kept from an earlier step is used; Selection and ActiveDocument are
    // fetched again each time.
    for (int pass = 0; pass <= 3; ++pass) {
        append(bookmarks, byName("Selection", "_Application.Selection method|get()"));
        append(bookmarks, byName("Range", "Selection.Range method|get()"));
        append(bookmarks, byName("ActiveDocument", "_Application.ActiveDocument method|get()"));
        append(bookmarks, byName("Bookmarks", "_Document.Bookmarks method|get()"));
        // Each pass adds a bookmark under the same name.
        append(bookmarks, byName("Add [Name, Range]",
                                 "Bookmarks.Add method(Range=Dispatch:Range(selection), Name=BStr:klop)"));
        append(bookmarks, byName("ActiveDocument", "_Application.ActiveDocument method|get()"));
        append(bookmarks, byName("Bookmarks", "_Document.Bookmarks method|get()"));
        append(bookmarks, byName("DefaultSorting", "Bookmarks.DefaultSorting put(I4:0)"));
        append(bookmarks, byName("ActiveDocument", "_Application.ActiveDocument method|get()"));
        append(bookmarks, byName("Bookmarks", "_Document.Bookmarks method|get()"));
        append(bookmarks, byName("ShowHidden", "Bookmarks.ShowHidden put(Bool:0)"));
        // Four bookmarks need only three moves between them, so the last pass stays where it is.
        if (pass < 3) {
            append(bookmarks, byName("Selection", "_Application.Selection method|get()"));
            append(bookmarks, byName("MoveRight [Unit]", "Selection.MoveRight method(Unit=I4:12)"));
        }
    }
    EXPECT_EQ(bookmarks.size(), 2u * 50);
    append(calls, bookmarks);

    Calls typing;
    // Four passes of four calls make 16. Each pass goes to the bookmark again before it types,
    // rather than typing on from where the last text ended.
    for (int pass = 0; pass <= 3; ++pass) {
        append(typing, byName("Selection", "_Application.Selection method|get()"));
        append(typing, byName("Goto [Name, What]", "Selection.Goto method(What=I4:-1, Name=BStr:klop)"));
        append(typing, byName("Selection", "_Application.Selection method|get()"));
        append(typing, byName("TypeText", "Selection.TypeText method(BStr:_X_X_X_)"));
    }
    EXPECT_EQ(typing.size(), 2u * 16);
    append(calls, typing);

    append(calls, byName("ActiveDocument", "_Application.ActiveDocument method|get()"));
    append(calls, byName("SaveAs", "_Document.SaveAs method(BStr:" + testProgramFolder() + "sample.doc)"));
    // The parts add up to 17 + 50 + 16 + 2 = 85 calls, the last two being the document and its
    // SaveAs.
    EXPECT_EQ(calls.size(), 2u * 85);
    return calls;
}

TEST_F(CallOrderTest, LateBindingMakesAWordShowsItAndMakesItsEightyFiveCallsByName) {
    scenarios::Button2Click();

    // Visible is put by name too, and comes first because this Word is made by the click. It is
    // kept out of lateBindingCalls so that the running-Word test can use the same list without it.
    Calls expected = byName("Visible", visibleTrue);
    append(expected, lateBindingCalls());
    EXPECT_EQ(state->journal, expected);
    // The 85 calls of the list and the one for Visible each need a lookup of their own.
    EXPECT_EQ(state->lookupCount(), 86);
    EXPECT_EQ(countOf(state->journal, "Selection.MoveRight method(Unit=I4:12)"), 3);
    EXPECT_EQ(factoryCreations, 1);
    // The click is given no component and works through an object of its own, so the fixture's
    // components must stay as they were.
    EXPECT_FALSE(WordApplication1.isConnected());
    EXPECT_TRUE(state->subscriptions.empty()) << "the components are neither connected nor changed";
}

TEST_F(CallOrderTest, LateBindingUsesARunningWordWithoutTouchingItsVisibility) {
    std::uint32_t registration = 0;
    {
        // The block ends the test's own reference before the click, so the scenario has to reach
        // this Word through its registration.
        auto running = makeRecordingApplication(state);
        ASSERT_TRUE(com::succeeded(
            com::RegisterActiveObject(running.get(), typelib::word::applicationClass, &registration)));
    }
    scenarios::Button2Click();
    // Revoked before the comparisons, so the registration is gone however they turn out.
    com::RevokeActiveObject(registration);

    // The list starts at Documents with no Visible line before it, and the factory count of 0
    // shows that no second Word was made.
    EXPECT_EQ(state->journal, lateBindingCalls());
    EXPECT_EQ(factoryCreations, 0);
}

TEST_F(CallOrderTest, TextRangesFormatsInsertsByNameAndReadsBackIntoEdit1) {
    // Positions count from 0 and the end is not included: 25 to 35 covers the ten characters "
    // over the ", from the space after "jumps" to the space before "lazy".
    state->documentText = u"The quick brown fox jumps over the lazy dog";
    scenarios::Button6Click(WordApplication1, WordDocument1, *controls->Edit1);

    Calls expected = openSampleDocumentCalls(testProgramFolder() + "opit.doc");
    // Only InsertAfter is preceded by a lookup, as the one call made by name. It goes to the first
    // range, 15 to 35, which is kept while the range 25 to 35 is asked for anew before each use.
    append(expected, {
                         visibleTrue,
                         "_Document.Range method(&I4:15, &I4:35)",
                         "_Document.Range method(&I4:25, &I4:35)",
                         "Range(25,35).Font get()",
                         "Font.Bold put(I4:1)",
                         "_Document.Range method(&I4:25, &I4:35)",
                         "Range(25,35).Font get()",
                         "Font.Size put(R4:14)",
                         "_Document.Range method(&I4:25, &I4:35)",
                         "Range(25,35).Font get()",
                         "Font.Color put(I4:255)",
                         "lookup InsertAfter",
                         "Range(15,35).InsertAfter method(BStr:-- INSERTED --)",
                         "_Document.Range method(&I4:25, &I4:35)",
                         "Range(25,35).Text get()",
                     });
    EXPECT_EQ(state->journal, expected);
    // The insertion goes behind position 35, so the text read from 25 to 35 does not contain it.
    EXPECT_EQ(controls->Edit1->content(), " over the ");
}

TEST_F(CallOrderTest, StatisticsAsksForFourCountsThenWritesTheCaption) {
    struct Case {
        const char* label;
        std::map<std::int32_t, std::int32_t> counts;
        const char* caption;
    };
    const Case cases[] = {
        {"each count behind its label",
         {{0, 11}, {3, 52}, {5, 63}, {2, 4}},
         "Words: 11, Znaki: 52, Znaki with _: 63, Pages: 4"},
        {"zero and negative counts written out",
         {{0, 0}, {3, -1}, {5, 0}, {2, 1000000}},
         "Words: 0, Znaki: -1, Znaki with _: 0, Pages: 1000000"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        state->statistics = row.counts;
        // The journal keeps growing over the rows, so each row compares only what was added after
        // this mark.
        const std::size_t start = state->journal.size();
        scenarios::Button9Click(WordApplication1, WordDocument1, *controls->Button9);

        Calls expected = openSampleDocumentCalls(testProgramFolder() + "opit.doc");
        append(expected, {visibleTrue});
        // The selectors stand in the order of the caption's labels. The map of counts is sorted by
        // key, 0, 2, 3, 5, so it could not supply this order.
        for (int selector : {0, 3, 5, 2})
            expected.push_back("_Document.ComputeStatistics method(I4:" + std::to_string(selector) + ", " +
                               omitted + ")");
        EXPECT_EQ(journalFrom(start), expected);
        // The caption is replaced at each click: the second row's text holds nothing of the first.
        EXPECT_EQ(controls->Button9->caption(), row.caption);
    }
}

TEST_F(CallOrderTest, FindAndSelectTriesEveryWindowAndSelectsTheLastMatch) {
    struct Case {
        const char* label;
        std::u16string text;
        int found; // -1: nothing matched
    };
    // The word has seven code units, but a window starts only where eight are left, so starts run
    // from 0 to length - 8. The first text has 32 units and its later match starts at 24, the last
    // start tried. "A Picture" has 9, so starts 0 and 1 are tried and the match at 2 is never
    // reached.
    const Case cases[] = {
        {"two occurrences: the later one", u"A Picture, a picture, a Picture.", 24},
        {"eight code units: one window", u"Picture.", 0},
        {"seven code units: no window", u"Picture", -1},
        {"empty document: no window", u"", -1},
        {"ending on the last character: not found", u"A Picture", -1},
        {"a longer word: its first seven", u"Pictures!", 0},
        {"other cases and one unit off: no match", u"PICTURE picture Picturf Pic ture", -1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        state->documentText = row.text;
        const std::size_t start = state->journal.size();
        scenarios::Button7Click(WordApplication1, WordDocument1);

        const int length = static_cast<int>(row.text.size());
        Calls expected = openSampleDocumentCalls(testProgramFolder() + "opit.doc");
        append(expected, {visibleTrue});
        const Calls scan = scanCalls(length);
        // Two calls are fixed and each window adds two: 8 units give 4 calls, 32 units give 52.
        // The condition keeps a shorter text from turning a negative count into a huge unsigned
        // one.
        EXPECT_EQ(scan.size(), 2u + (length >= 8 ? 2u * static_cast<unsigned>(length - 7) : 0u));
        append(expected, scan);
        // The selection follows the whole scan, so an early match does not end the search; a later
        // match takes its place.
        append(expected, selectFoundCalls(row.found));
        EXPECT_EQ(journalFrom(start), expected);
    }
}

TEST_F(CallOrderTest, TableRowsAndColumnsAddsATableAndEditsTheFirstOne) {
    scenarios::Button10Click(WordApplication1, WordDocument1, *controls->Button10);

    const std::string firstTable[] = {"_Document.Tables get()", "Tables.Item method(I4:1)"};
    // Each step starts again from the document's tables and takes item 1; no table, row or cell is
    // kept from one step to the next.
    auto onFirstTable = [&](const Calls& then) {
        Calls calls(std::begin(firstTable), std::end(firstTable));
        append(calls, then);
        return calls;
    };
    Calls expected = openSampleDocumentCalls(testProgramFolder() + "tables.doc");
    // The new table gets 10 rows and 6 columns at 290 to 292, but its returned object is not used:
    // the edits below go to whichever table is first in the document.
    append(expected, {visibleTrue, "_Document.Range method(&I4:290, &I4:292)", "_Document.Tables get()",
                      "Tables.Add method(Dispatch:Range(290,292), I4:10, I4:6, &Empty, &Empty)"});
    // Columns are counted before rows, although the caption names the rows first.
    append(expected, onFirstTable({"Table.Columns get()", "Columns.Count get()"}));
    append(expected, onFirstTable({"Table.Rows get()", "Rows.Count get()"}));
    append(expected, onFirstTable({"Table.Cell method(I4:2, I4:2)", "Cell.Range get()",
                                   "Range(cell).Text put(BStr:MaTriX)"}));
    append(expected, onFirstTable({"Table.Columns get()", "Columns.Item method(I4:6)", "Column.Shading get()",
                                   "Shading.Texture put(I4:200)"}));
    append(expected, onFirstTable({"Table.Rows get()", "Rows.Item method(I4:6)", "Row.Shading get()",
                                   "Shading.Texture put(I4:200)"}));
    append(expected, onFirstTable({"Table.Cell method(I4:1, I4:2)", "Cell.Select method()"}));
    // After Cell.Select the work goes on through the application's Selection, so these calls
    // depend on that selection having been made.
    append(expected, {"_Application.Selection get()", "Selection.Text put(BStr:xXx)"});
    append(expected, {"_Application.Selection get()", "Selection.Font get()", "Font.Color put(I4:255)"});
    append(expected, {"_Application.Selection get()", "Selection.Font get()", "Font.Italic put(I4:1)"});
    append(expected, {"_Application.Selection get()", "Selection.Font get()", "Font.Size put(R4:16)"});
    EXPECT_EQ(state->journal, expected);
    EXPECT_EQ(controls->Button10->caption(), "Table (Rows and Columns) - Rows: 10, Columns: 6");

    // Every successful click appends its own suffix, counts as seen then.
    state->rowCount = 11;
    scenarios::Button10Click(WordApplication1, WordDocument1, *controls->Button10);
    EXPECT_EQ(controls->Button10->caption(),
              "Table (Rows and Columns) - Rows: 10, Columns: 6 - Rows: 11, Columns: 6");
}

} // namespace
} // namespace scenariostest
