// How the Word scenarios fail: each case arranges the recording Word (or
// takes it away), clicks, and checks the error's message and what the click
// left behind. The fixture checks on tear-down that every reference was
// released.

#include "platform/com/registry.h"
#include "platform/com/text.h"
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
#include <functional>

namespace scenariostest {
namespace {

// One way for a click to fail. The test runs arrange, click and verify in that order on the same
// fixture, so verify sees exactly what the click left behind, and arrange can prepare state that
// verify compares with.
struct FailureCase {
    // Becomes part of the test's name, so it must be unique in the table and hold nothing but
    // letters and digits.
    const char* name;
    std::function<void(RecordingWordTest&)> arrange;
    std::function<void(RecordingWordTest&)> click;
    // Compared exactly. The error arrives without the closing full stop and spaces of Word's
    // description: "This file could not be found. " is expected as "This file could not be found".
    const char* message;
    std::function<void(RecordingWordTest&)> verify;
};

// googletest finds this by the type's namespace and prints the row's name instead of its bytes.
void PrintTo(const FailureCase& row, std::ostream* out) {
    *out << row.name;
}

class FailurePathTest : public RecordingWordTest, public ::testing::WithParamInterface<FailureCase> {};

// Makes the recording Word fail the given call, named as in the journal, with the given
// description. Occurrences count from 1. There is one slot, so a second call replaces the first.
void failAt(RecordingWordTest& test, const char* member, int occurrence = 1,
            const char* description = "Word cannot do that.") {
    test.state->failure = WordState::Failure{member, occurrence, description};
}

// Looks for the whole line, arguments included; a partial line does not match.
bool journalHas(const RecordingWordTest& test, const std::string& line) {
    const auto& journal = test.state->journal;
    return std::find(journal.begin(), journal.end(), line) != journal.end();
}

// Identifies the document a component holds, so a test can tell whether the binding was replaced.
// Gives 0 when the component holds nothing or an object that is not a recording one.
int serialOf(oleserver::WordDocument& component) {
    auto* object = dynamic_cast<RecordingWord*>(component.defaultInterface().get());
    return object ? object->serial() : 0;
}

// Word registered as a local server at `executable`, no class object in
// the process.
void registerUnstartableWord(RecordingWordTest& test, const std::filesystem::path& executable) {
    // The class object in the process has to go first, or it would serve the request and the
    // executable would not be tried.
    test.revokeWord();
    com::registerLocalServer(com::utf16(typelib::word::applicationProgId), typelib::word::applicationClass,
                             executable);
}

// Takes away both ways to reach Word, the class object in the process and the registry entry.
void unregisterWord(RecordingWordTest& test) {
    test.revokeWord();
    com::unregisterClass(typelib::word::applicationClass);
}

// Shared clicks and steps for the table. Each takes the fixture as a parameter because the rows
// are built before a fixture exists.
const auto launchWord = [](RecordingWordTest& test) { scenarios::Button11Click(test.WordApplication1); };
const auto openDocument = [](RecordingWordTest& test) {
    scenarios::Button1Click(test.WordApplication1, test.WordDocument1);
};
const auto lateBinding = [](RecordingWordTest&) { scenarios::Button2Click(); };
// For rows where the message is all there is to check.
const auto nothing = [](RecordingWordTest&) {};

// A sample opened successfully before the failing click; WordDocument1's
// binding then is kept in the state's lastResultOf under "bound".
const auto openedBefore = [](RecordingWordTest& test) {
    // This click must succeed, so rows call openedBefore before they arrange a failure. Clearing
    // the journal afterwards lets verify read the first and last lines as those of the failing
    // click.
    openDocument(test);
    test.state->lastResultOf["bound"] = serialOf(test.WordDocument1);
    test.state->journal.clear();
};

// Each row runs as a test of its own with a fresh fixture, so a failure arranged in one does not
// reach the next.
const FailureCase cases[] = {
    {"MissingSampleKeepsTheEarlierBinding",
     [](RecordingWordTest& test) {
         // The earlier opening also calls Documents.Open, so the failure is set after it;
         // occurrence 1 is then the open made by the click under test.
         openedBefore(test);
         failAt(test, "Documents.Open", 1, "This file could not be found. ");
     },
     [](RecordingWordTest& test) { scenarios::Button4Click(test.WordApplication1, test.WordDocument1); },
     "This file could not be found",
     [](RecordingWordTest& test) {
         // The journal must begin with Word being shown and end with the refused open, so
         // ActiveDocument was not asked for and the old binding stayed.
         EXPECT_EQ(test.state->journal.front(), "_Application.Visible put(Bool:-1)") << "Word is shown";
         EXPECT_EQ(test.state->journal.back().rfind("Documents.Open", 0), 0u) << "nothing after the open";
         EXPECT_EQ(serialOf(test.WordDocument1), test.state->lastResultOf["bound"]);
     }},
    {"MissingSampleOnTheFirstOpeningBindsNothing",
     [](RecordingWordTest& test) { failAt(test, "Documents.Open"); }, openDocument, "Word cannot do that",
     [](RecordingWordTest& test) {
         // Connecting to Word comes before the open and is not undone. The document component
         // still has its initial kind because the click failed before attaching it.
         EXPECT_TRUE(test.WordApplication1.isConnected());
         EXPECT_FALSE(test.WordDocument1.isConnected());
         EXPECT_EQ(test.WordDocument1.ConnectKind(), oleserver::ckRunningOrNew);
     }},
    {"FailingActiveDocumentSwitchesTheKindButKeepsTheBinding",
     [](RecordingWordTest& test) {
         openedBefore(test);
         failAt(test, "_Application.ActiveDocument");
     },
     openDocument, "Word cannot do that",
     [](RecordingWordTest& test) {
         // The kind is switched before ActiveDocument is read, and the old document is let go only
         // once a new one has arrived. A failure between the two leaves this mixed state.
         EXPECT_EQ(test.WordDocument1.ConnectKind(), oleserver::ckAttachToInterface);
         EXPECT_EQ(serialOf(test.WordDocument1), test.state->lastResultOf["bound"]);
     }},
    {"WordRefusingTheInterfaceEndsTheSubscriptionJustMade",
     [](RecordingWordTest& test) { test.state->refuseApplicationInterface = true; }, launchWord,
     "Interface not supported",
     [](RecordingWordTest& test) {
         EXPECT_FALSE(test.WordApplication1.isConnected());
         // The subscription is made before the interface is asked for, so the refusal has to end
         // it again. The empty journal shows that no member of Word was called.
         EXPECT_EQ(test.state->subscriptions,
                   (std::vector<std::string>{"Advise _Application", "Unadvise _Application"}));
         EXPECT_TRUE(test.state->journal.empty());
     }},
    {"NoClassRegisteredFailsLaunchWordWithTheSystemsMessage", unregisterWord, launchWord,
     "Class not registered",
     [](RecordingWordTest& test) { EXPECT_FALSE(test.WordApplication1.isConnected()); }},
    {"NoClassRegisteredFailsLateBindingWithError", unregisterWord, lateBinding, "Error", nothing},
    {"UnstartableServerFailsLaunchWordWithTheSystemsMessage",
     [](RecordingWordTest& test) { registerUnstartableWord(test, test.runtime.folder() / "no-such-word"); },
     launchWord, "The system cannot find the file specified",
     [](RecordingWordTest& test) {
         // A failed start leaves the component unconnected, so once the class object is registered
         // again the same click succeeds.
         EXPECT_FALSE(test.WordApplication1.isConnected());
         // The next click tries again from the start.
         test.registerWord();
         launchWord(test);
         EXPECT_TRUE(test.WordApplication1.isConnected());
     }},
    {"UnstartableServerFailsLateBindingWithError",
     [](RecordingWordTest& test) { registerUnstartableWord(test, test.runtime.folder() / "no-such-word"); },
     lateBinding, "Error", nothing},
    {"ServerThatEndsAtOnceFailsLaunchWord",
     [](RecordingWordTest& test) { registerUnstartableWord(test, "/bin/false"); }, launchWord,
     "Server execution failed", nothing},
    {"FailingVisiblePutOfANewWordFailsLateBindingWithError",
     [](RecordingWordTest& test) { failAt(test, "_Application.Visible"); }, lateBinding, "Error",
     [](RecordingWordTest& test) {
         // A late-bound call is journalled as a lookup of the name and then the call. The refused
         // put is recorded too, and nothing follows it.
         EXPECT_EQ(test.state->journal,
                   (std::vector<std::string>{"lookup Visible", "_Application.Visible put(Bool:-1)"}));
     }},
    {"LateBindingStopsAtTheFailingCallWithWordsDescription",
     [](RecordingWordTest& test) { failAt(test, "Tables.Add", 1, "The table cannot be inserted here."); },
     lateBinding, "The table cannot be inserted here",
     [](RecordingWordTest& test) {
         // Bookmarks and SaveAs come after the table, so their missing lookups show that the click
         // stopped there and saved nothing.
         EXPECT_FALSE(journalHas(test, "lookup Bookmarks"));
         EXPECT_FALSE(journalHas(test, "lookup SaveAs"));
     }},
    {"ThirdCountFailingLeavesTheCaptionUnchanged",
     [](RecordingWordTest& test) { failAt(test, "_Document.ComputeStatistics", 3); },
     [](RecordingWordTest& test) {
         scenarios::Button9Click(test.WordApplication1, test.WordDocument1, *test.controls->Button9);
     },
     "Word cannot do that",
     [](RecordingWordTest& test) {
         // The caption is put together from four counts and set once they are all in, so a failure
         // at the third leaves the old text. Three journal lines mean that the fourth count was
         // not asked for.
         EXPECT_EQ(test.controls->Button9->caption(), "Statistics of document");
         EXPECT_EQ(std::count_if(
                       test.state->journal.begin(), test.state->journal.end(),
                       [](const std::string& line) { return line.find("ComputeStatistics") != line.npos; }),
                   3);
     }},
    {"RefusedBoundsLeaveEdit1Unchanged",
     [](RecordingWordTest& test) { failAt(test, "_Document.Range", 2, "The value is out of range."); },
     [](RecordingWordTest& test) {
         scenarios::Button6Click(test.WordApplication1, test.WordDocument1, *test.controls->Edit1);
     },
     "The value is out of range",
     [](RecordingWordTest& test) {
         // Edit1 still shows its initial text and the insertion was not begun, so both come after
         // the range with the refused bounds.
         EXPECT_EQ(test.controls->Edit1->content(), "text between (a,b)");
         EXPECT_FALSE(journalHas(test, "lookup InsertAfter"));
     }},
    {"RefusedMarginLeavesTheOptionsUntouched",
     [](RecordingWordTest& test) { failAt(test, "PageSetup.LeftMargin"); },
     [](RecordingWordTest& test) { scenarios::Button5Click(test.WordApplication1, test.WordDocument1); },
     "Word cannot do that",
     [](RecordingWordTest& test) {
         // Page settings are put one by one and are not rolled back: the orientation set before
         // the refused margin stays, while the options, which come later, are not reached.
         EXPECT_TRUE(journalHas(test, "PageSetup.Orientation put(I4:1)"));
         EXPECT_FALSE(journalHas(test, "_Application.Options get()"));
     }},
    {"FailingWindowEndsTheScanWithoutSelecting",
     [](RecordingWordTest& test) {
         // "Picture" starts at offset 2 here, so the window 2 to 9 is the one that matches.
         test.state->documentText = u"A Picture and more text";
         // The first Range.Text reads the whole document, then come the windows 0 to 7, 1 to 8 and
         // 2 to 9. The fourth reading is therefore the matching window, and it fails before its
         // text can be compared.
         failAt(test, "Range.Text", 4);
     },
     [](RecordingWordTest& test) { scenarios::Button7Click(test.WordApplication1, test.WordDocument1); },
     "Word cannot do that",
     [](RecordingWordTest& test) {
         // The scan must end at that window, with no later window read and nothing selected.
         EXPECT_EQ(test.state->journal.back(), "Range(2,9).Text get()");
         EXPECT_FALSE(journalHas(test, "Range(2,9).Select method()"));
     }},
    {"TableTooSmallFailsAfterTheCaptionChanged", [](RecordingWordTest& test) { failAt(test, "Table.Cell"); },
     [](RecordingWordTest& test) {
         scenarios::Button10Click(test.WordApplication1, test.WordDocument1, *test.controls->Button10);
     },
     "Word cannot do that",
     [](RecordingWordTest& test) {
         // The caption is set after the table is added and before its cells are filled, so a
         // failure at the first cell leaves the new caption in place.
         EXPECT_EQ(test.controls->Button10->caption(), "Table (Rows and Columns) - Rows: 10, Columns: 6");
     }},
    {"RejectedTableLeavesTheCaptionUnchanged", [](RecordingWordTest& test) { failAt(test, "Tables.Add"); },
     [](RecordingWordTest& test) {
         scenarios::Button10Click(test.WordApplication1, test.WordDocument1, *test.controls->Button10);
     },
     "Word cannot do that",
     [](RecordingWordTest& test) {
         // The counterpart of the row above: here the table itself is refused, before the caption
         // is touched.
         EXPECT_EQ(test.controls->Button10->caption(), "Table (Rows and Columns)");
     }},
};

TEST_P(FailurePathTest, EndsTheClickWithItsMessage) {
    const FailureCase& row = GetParam();
    row.arrange(*this);
    // A wrong message is reported without ending the test, so verify still runs and shows the
    // state as well.
    EXPECT_EQ(errorOf([&] { row.click(*this); }), row.message);
    row.verify(*this);
}

// Names the tests after their rows, where googletest would otherwise number them.
INSTANTIATE_TEST_SUITE_P(WordScenarios, FailurePathTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// Word closed by the user: WordApplication1 still holds it, so every button
// that works through it fails with the system's message for a server that is
// gone, click after click, and letting go of Word still never fails.
using ClosedWordTest = RecordingWordTest;

TEST_F(ClosedWordTest, WordClosedByTheUserFailsEveryComponentButtonAndDisconnectsCleanly) {
    // Opens a document first, so that both components hold references when Word goes away.
    scenarios::Button1Click(WordApplication1, WordDocument1);
    state->gone = true;
    const std::string gone = "The object invoked has disconnected from its clients";
    // Button11 comes first and last, to show that the failures in between do not change what the
    // next click reports.
    const std::function<void()> clicks[] = {
        [&] { scenarios::Button11Click(WordApplication1); },
        [&] { scenarios::Button1Click(WordApplication1, WordDocument1); },
        [&] { scenarios::Button4Click(WordApplication1, WordDocument1); },
        [&] { scenarios::Button9Click(WordApplication1, WordDocument1, *controls->Button9); },
        [&] { scenarios::Button11Click(WordApplication1); },
    };
    for (const auto& click : clicks)
        EXPECT_EQ(errorOf(click), gone);
    // The one creation is that of the opening above; none of the five failing clicks asked for
    // another Word.
    EXPECT_EQ(factoryCreations, 1) << "no reconnection";

    // Disconnecting must not throw although Word is gone, and both components must then count as
    // unconnected.
    WordDocument1.Disconnect();
    WordApplication1.Disconnect();
    EXPECT_FALSE(WordApplication1.isConnected());
    EXPECT_FALSE(WordDocument1.isConnected());
}

} // namespace
} // namespace scenariostest
