#pragma once

#include "platform/com/variant.h"

#include <string>

// The calls of each scenario family, made by member name on Word's
// application object, wherever that object lives: in the test's process or
// across the wire. Each leaves the document it worked on active.
namespace wordprogramtest::sessions {

// Opens a document as the system does (fifteen arguments), shows Word, and
// returns the active document.
com::Variant openDocument(const com::Variant& word, const std::string& path);
// "X-Man" replaced once by "M_A_T_R_I_X".
void searchAndReplace(const com::Variant& word);
// A 10 cm square landscape page with margins of 2, 2, 2.5 and 2 cm; spelling
// and grammar checks off.
void pageSetup(const com::Variant& word);
// A new document with "Текст:", a bold "New string...", a 5 x 3 table and
// the bookmark "klop" typed at four times; saved as `path`.
com::Variant lateBoundDocument(const com::Variant& word, const std::string& path);
// Range 25 to 35 bold, 14 points and red; "-- INSERTED --" after range 15
// to 35, which is returned.
com::Variant textRanges(const com::Variant& word);
// Every seven-character window read through Word; the last "Picture"
// selected. Returns its start, or -1.
int findAndSelect(const com::Variant& word);
// A frame at 1 to 2, 52 x 27, selected, the clipboard pasted into it, then
// placed at (50, 30) with distances of 10 and sized 104 x 108.
void pictureInFrame(const com::Variant& word);
// A 10 x 6 table at 290 to 292, "MaTriX" in (2, 2), column and row 6 shaded,
// "xXx" in (1, 2) red, italic, 16 points.
void tableRowsAndColumns(const com::Variant& word);

// The whole text of the active document.
std::u16string documentText(const com::Variant& word);

} // namespace wordprogramtest::sessions
