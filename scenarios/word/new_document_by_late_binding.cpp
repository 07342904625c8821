/*
 * Drives Word through names looked up at run time: it finds or starts an instance, adds a
 * document, types text, inserts a table, places a bookmark, types at it and saves. The steps pass
 * nothing to each other but the Word object; they build on the state Word keeps, its active
 * document and its selection, so their order matters. Intermediate objects are held in inner
 * blocks and let go when the block ends.
 */
#include "scenarios/word/new_document_by_late_binding.h"

#include "automation/call_by_name.h"
#include "automation/error.h"
#include "automation/ole_object.h"
#include "platform/com/text.h"
#include "platform/typelib/word_library.h"
#include "word/program_folder.h"

#include <exception>

namespace scenarios {

namespace {

using automation::call;
using automation::get;
using automation::named;
using automation::put;
namespace constants = typelib::word::constants;
} // namespace

void Button2Click() {
    const std::u16string progId = com::utf16(typelib::word::applicationProgId);

    // 1. Word: the running instance as it is, else a new one made visible.
    com::Variant Word;
    try {
        Word = automation::getActiveOleObject(progId);
    } catch (const automation::Error&) {
        // Setting Visible is inside this try as well, so a failure to create Word and a failure to
        // show it both leave as an Error with the text "Error" and the code of the first error.
        try {
            Word = automation::createOleObject(progId);
            put(Word, "Visible", true);
        } catch (const automation::Error& error) {
            throw automation::Error("Error", error.code());
        }
    }

    // 2.
    {
        com::Variant documents = get(Word, "Documents");
        call(documents, "Add");
    }
    // 3.
    {
        com::Variant selection = get(Word, "Selection");
        com::Variant font = get(selection, "Font");
        // Set before any typing, so the text typed from here on takes this size.
        put(font, "Size", 12);
    }
    // 4.
    {
        com::Variant selection = get(Word, "Selection");
        call(selection, "TypeText", {"Текст:"});
    }
    // 5.
    {
        com::Variant selection = get(Word, "Selection");
        com::Variant font = get(selection, "Font");
        // Bold is turned on after the first text was typed, so "Текст:" stays as it was and the
        // text typed next is bold.
        put(font, "Bold", true);
    }
    // 6.
    {
        com::Variant selection = get(Word, "Selection");
        call(selection, "TypeText", {"\r\nNew string..."});
    }
    // 7. The table at the selection's range.
    {
        com::Variant selection = get(Word, "Selection");
        com::Variant range = get(selection, "Range");
        com::Variant activeDocument = get(Word, "ActiveDocument");
        com::Variant tables = get(activeDocument, "Tables");
        // The arguments go by name, so their order here carries no meaning.
        call(tables, "Add", {named("Range", range), named("NumRows", 5), named("NumColumns", 3)});
    }
    // 8. The bookmark, four times, one table cell further each time but the last.
    {
        com::Variant selection;
        com::Variant range;
        com::Variant activeDocument;
        com::Variant bookmarks;
        for (int pass = 0; pass <= 3; ++pass) {
            selection = get(Word, "Selection");
            range = get(selection, "Range");
            activeDocument = get(Word, "ActiveDocument");
            bookmarks = get(activeDocument, "Bookmarks");
            // A bookmark name is unique within a Word document, so adding "klop" again moves the
            // bookmark to the new range instead of making a second one.
            call(bookmarks, "Add", {named("Range", range), named("Name", "klop")});

            activeDocument = get(Word, "ActiveDocument");
            bookmarks = get(activeDocument, "Bookmarks");
            put(bookmarks, "DefaultSorting", constants::wdSortByName);

            activeDocument = get(Word, "ActiveDocument");
            bookmarks = get(activeDocument, "Bookmarks");
            put(bookmarks, "ShowHidden", false);

            // Four adds but three moves: passes 0, 1 and 2 step to the next cell and pass 3 stays,
            // so the bookmark ends where the selection stands.
            if (pass < 3) {
                selection = get(Word, "Selection");
                call(selection, "MoveRight", {named("Unit", constants::wdCell)});
            }
        }
    }
    // 9. "_X_X_X_" at the bookmark, four times.
    {
        com::Variant selection;
        for (int pass = 0; pass <= 3; ++pass) {
            selection = get(Word, "Selection");
            // Typing moves the selection, so it is sent back to the bookmark before the text is
            // typed in each pass.
            call(selection, "Goto", {named("What", constants::wdGoToBookmark), named("Name", "klop")});
            selection = get(Word, "Selection");
            call(selection, "TypeText", {"_X_X_X_"});
        }
    }
    // 10.
    {
        // The name is joined directly to the folder text; no separator is put between them here.
        const std::string path = word::ProgramFolder() + "sample.doc";
        com::Variant activeDocument = get(Word, "ActiveDocument");
        call(activeDocument, "SaveAs", {path});
    }
}

} // namespace scenarios
