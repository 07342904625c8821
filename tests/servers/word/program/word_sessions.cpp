/*
 * Plays a client's sessions with Word, with each property and method reached by name through the
 * application object. openDocument or lateBoundDocument comes first, since the other sessions work
 * on whatever document is active. Tables, frames and page settings are fetched anew for nearly
 * every step instead of being held. Several sessions use fixed character positions, so the
 * document must be long enough and the order of sessions that change its text matters.
 */
#include "word_sessions.h"

#include "automation/call_by_name.h"

namespace wordprogramtest::sessions {

using automation::Argument;
using automation::call;
using automation::callWithResult;
using automation::get;
using automation::named;
using automation::put;

namespace {
com::Variant activeDocument(const com::Variant& word) {
    return get(word, "ActiveDocument");
}
com::Variant selection(const com::Variant& word) {
    return get(word, "Selection");
}
// Items count from 1. This is the first table of the active document at the time of the call, not
// necessarily the one added last.
com::Variant firstTable(const com::Variant& word) {
    return callWithResult(get(activeDocument(word), "Tables"), "Item", {1});
}
com::Variant firstFrame(const com::Variant& word) {
    return callWithResult(get(activeDocument(word), "Frames"), "Item", {1});
}
} // namespace

com::Variant openDocument(const com::Variant& word, const std::string& path) {
    put(word, "Visible", true);
    // Fills the five trailing positional arguments with an empty variant, which is a different
    // value from the Variant::missing() used in findAndSelect.
    const com::Variant empty;
    callWithResult(get(word, "Documents"), "Open",
                   {path, false, false, false, "", "", false, "", "", 0, empty, empty, empty, empty, empty});
    // The result of Open is dropped, so this relies on Open having made the new document the
    // active one.
    return activeDocument(word);
}

void searchAndReplace(const com::Variant& word) {
    const com::Variant find = get(callWithResult(activeDocument(word), "Range"), "Find");
    call(find, "Execute",
         {named("FindText", "X-Man"), named("ReplaceWith", "M_A_T_R_I_X"), named("Replace", 1)});
}

void pageSetup(const com::Variant& word) {
    // Word does the conversion itself, and its result goes straight into the property: 10 cm is
    // about 283.5 points, 2 cm about 56.7.
    auto points = [&](float centimetres) {
        return callWithResult(word, "CentimetersToPoints", {com::Variant(centimetres)});
    };
    auto page = [&] { return get(activeDocument(word), "PageSetup"); };
    put(page(), "PageWidth", points(10.0f));
    put(page(), "PageHeight", points(10.0f));
    // Set after width and height. Both are 10 cm, so exchanging the two would leave the page the
    // same size.
    put(page(), "Orientation", 1);
    put(page(), "TopMargin", points(2.0f));
    put(page(), "BottomMargin", points(2.0f));
    put(page(), "LeftMargin", points(2.5f));
    put(page(), "RightMargin", points(2.0f));
    put(get(word, "Options"), "CheckSpellingAsYouType", false);
    put(get(word, "Options"), "CheckGrammarAsYouType", false);
}

com::Variant lateBoundDocument(const com::Variant& word, const std::string& path) {
    call(get(word, "Documents"), "Add");
    put(get(selection(word), "Font"), "Size", 12);
    call(selection(word), "TypeText", {"Текст:"});
    put(get(selection(word), "Font"), "Bold", true);
    call(selection(word), "TypeText", {"\r\nNew string..."});
    // Taken after the typing, so the table goes where the text ended.
    const com::Variant range = get(selection(word), "Range");
    call(get(activeDocument(word), "Tables"), "Add",
         {named("Range", range), named("NumRows", 5), named("NumColumns", 3)});
    // Puts the same bookmark name at four places in turn. Adding a name that exists moves the
    // bookmark in Word, so one "klop" is left, at the last place. The step right is skipped on the
    // fourth pass, which keeps the selection there.
    for (int pass = 0; pass < 4; ++pass) {
        const com::Variant at = get(selection(word), "Range");
        call(get(activeDocument(word), "Bookmarks"), "Add", {named("Range", at), named("Name", "klop")});
        put(get(activeDocument(word), "Bookmarks"), "DefaultSorting", 0);
        put(get(activeDocument(word), "Bookmarks"), "ShowHidden", false);
        if (pass < 3)
            call(selection(word), "MoveRight", {named("Unit", 12)});
    }
    for (int pass = 0; pass < 4; ++pass) {
        call(selection(word), "Goto", {named("What", -1), named("Name", "klop")});
        call(selection(word), "TypeText", {"_X_X_X_"});
    }
    call(activeDocument(word), "SaveAs", {path});
    return activeDocument(word);
}

com::Variant textRanges(const com::Variant& word) {
    const com::Variant document = activeDocument(word);
    // Needs at least 35 characters. The formatting below changes no positions, so 25 to 35 means
    // the same text each time; InsertAfter comes last because it adds 14 characters at 35 and
    // shifts what follows.
    const com::Variant marker = callWithResult(document, "Range", {15, 35});
    put(get(callWithResult(document, "Range", {25, 35}), "Font"), "Bold", 1);
    put(get(callWithResult(document, "Range", {25, 35}), "Font"), "Size", com::Variant(14.0f));
    put(get(callWithResult(document, "Range", {25, 35}), "Font"), "Color", 255);
    call(marker, "InsertAfter", {"-- INSERTED --"});
    return marker;
}

int findAndSelect(const com::Variant& word) {
    const com::Variant document = activeDocument(word);
    const com::Variant missing = com::Variant::missing();
    const auto length =
        static_cast<int>(get(callWithResult(document, "Range", {missing, missing}), "Text").string().size());
    com::Variant foundStart;
    com::Variant foundEnd;
    // Compares seven characters at each start. With a length of 20 the last start is 12, covering
    // 12 to 19, which leaves out the final character, Word's closing paragraph mark. The length is
    // an int, so a text under 8 characters gives a negative limit and no pass. There is no break:
    // the last match wins.
    for (int i = 0; i <= length - 8; ++i)
        if (get(callWithResult(document, "Range", {i, i + 7}), "Text").string() == u"Picture") {
            foundStart = com::Variant(i);
            foundEnd = com::Variant(i + 7);
        }
    // Without a match both variants are still empty and are passed on as they are; the caller
    // learns of it from -1.
    call(callWithResult(document, "Range", {Argument(foundStart), Argument(foundEnd)}), "Select");
    return foundStart.isEmpty() ? -1 : foundStart.i4();
}

void pictureInFrame(const com::Variant& word) {
    const com::Variant document = activeDocument(word);
    const com::Variant anchor = callWithResult(document, "Range", {1, 2});
    callWithResult(get(document, "Frames"), "Add", {anchor});
    put(firstFrame(word), "Height", com::Variant(27.0f));
    put(firstFrame(word), "Width", com::Variant(52.0f));
    // Paste goes to the selection, so the frame has to be selected first, and the clipboard must
    // already be filled.
    call(firstFrame(word), "Select");
    call(selection(word), "Paste");
    put(firstFrame(word), "VerticalPosition", com::Variant(30.0f));
    put(firstFrame(word), "HorizontalPosition", com::Variant(50.0f));
    put(firstFrame(word), "HorizontalDistanceFromText", com::Variant(10.0f));
    put(firstFrame(word), "VerticalDistanceFromText", com::Variant(10.0f));
    // Sized again after the paste, so the frame ends at 108 by 104 whatever size the paste left.
    put(firstFrame(word), "Height", com::Variant(108.0f));
    put(firstFrame(word), "Width", com::Variant(104.0f));
}

void tableRowsAndColumns(const com::Variant& word) {
    const com::Variant document = activeDocument(word);
    // The document must reach position 292. The table has 10 rows and 6 columns, so column 6 below
    // is the last one while row 6 lies inside.
    const com::Variant range = callWithResult(document, "Range", {290, 292});
    const com::Variant empty;
    callWithResult(get(document, "Tables"), "Add", {range, 10, 6, empty, empty});
    put(get(callWithResult(firstTable(word), "Cell", {2, 2}), "Range"), "Text", "MaTriX");
    put(get(callWithResult(get(firstTable(word), "Columns"), "Item", {6}), "Shading"), "Texture", 200);
    put(get(callWithResult(get(firstTable(word), "Rows"), "Item", {6}), "Shading"), "Texture", 200);
    call(callWithResult(firstTable(word), "Cell", {1, 2}), "Select");
    // Goes to the cell in row 1, column 2, selected just before; the font settings then apply to
    // whatever the selection covers after this.
    put(selection(word), "Text", "xXx");
    put(get(selection(word), "Font"), "Color", 255);
    put(get(selection(word), "Font"), "Italic", 1);
    put(get(selection(word), "Font"), "Size", com::Variant(16.0f));
}

std::u16string documentText(const com::Variant& word) {
    return get(callWithResult(activeDocument(word), "Range"), "Text").string();
}

} // namespace wordprogramtest::sessions
