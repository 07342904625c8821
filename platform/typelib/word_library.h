/*
 * Describes Word's object model as compile-time data. A member row gives a name, its id, the kinds
 * of call it answers and, where it takes arguments, their names in one comma-separated string; an
 * InterfaceInfo then ties such a table to the library name, an interface name and an interface id.
 * A new interface needs its table first, then its InterfaceInfo, and then an entry in the array in
 * word_library.cpp, because the three functions at the end see only what that array holds.
 */
#pragma once

// The Word object library: one member table per interface, shared by the
// stand-in Word (which answers names and dispatches ids from it) and by its
// clients (which call by these ids). Member ids are fixed here and never
// derived from the order of the entries.

#include "platform/com/guid.h"
#include "platform/com/member_table.h"

#include <span>
#include <string_view>

namespace typelib::word {

inline constexpr std::string_view library = "Word";
inline constexpr std::string_view applicationProgId = "Word.Application.10";
// These two ids name classes, not interfaces: they are in none of the tables below, so
// findInterface gives null for them.
inline constexpr com::Guid applicationClass = com::guid("{000209FF-0000-0000-C000-000000000046}");
inline constexpr com::Guid documentClass = com::guid("{00020906-0000-0000-C000-000000000046}");

// The enumeration values the object model takes and gives.
namespace constants {
// Word reports this value for a property that is mixed over a range, such as Bold where only some
// of the text is bold, so a reader must test for it before taking the number as a real setting.
inline constexpr int wdUndefined = 9999999;
// Word colours are laid out as 0x00BBGGRR, which makes pure red 255. The automatic colour is
// 0xFF000000 read as a signed 32-bit number, so it is negative and cannot equal a plain RGB value.
inline constexpr int wdColorAutomatic = -16777216;
inline constexpr int wdColorRed = 255;

// The Replace and Wrap arguments of Find.Execute reuse the same small numbers: 1 is wdReplaceOne
// for one and wdFindContinue for the other. As all are plain ints, the compiler does not notice a
// swap.
inline constexpr int wdReplaceNone = 0;
inline constexpr int wdReplaceOne = 1;
inline constexpr int wdReplaceAll = 2;
inline constexpr int wdFindStop = 0;
inline constexpr int wdFindContinue = 1;
inline constexpr int wdFindAsk = 2;

inline constexpr int wdCharacter = 1;
inline constexpr int wdWord = 2;
inline constexpr int wdCell = 12;
inline constexpr int wdMove = 0;
inline constexpr int wdExtend = 1;
// The end is 0 and the start is 1, the reverse of reading order, so passing 0 for "the beginning"
// would collapse to the wrong side.
inline constexpr int wdCollapseEnd = 0;
inline constexpr int wdCollapseStart = 1;
inline constexpr int wdGoToBookmark = -1;

inline constexpr int wdOrientPortrait = 0;
inline constexpr int wdOrientLandscape = 1;

inline constexpr int wdStatisticWords = 0;
inline constexpr int wdStatisticLines = 1;
inline constexpr int wdStatisticPages = 2;
inline constexpr int wdStatisticCharacters = 3;
inline constexpr int wdStatisticParagraphs = 4;
inline constexpr int wdStatisticCharactersWithSpaces = 5;

inline constexpr int wdSortByName = 0;
inline constexpr int wdSortByLocation = 1;

// Percentage textures count in tenths of a percent: 20 percent is 200, and solid is 1000.
inline constexpr int wdTextureNone = 0;
inline constexpr int wdTexture20Percent = 200;
inline constexpr int wdTextureSolid = 1000;

// Opening and saving number their formats differently, so the two groups are not interchangeable:
// RTF is 3 when opening but 6 when saving, and plain text is 4 when opening but 2 when saving.
inline constexpr int wdOpenFormatAuto = 0;
inline constexpr int wdOpenFormatDocument = 1;
inline constexpr int wdOpenFormatRTF = 3;
inline constexpr int wdOpenFormatText = 4;
inline constexpr int wdOpenFormatUnicodeText = 5;

inline constexpr int wdFormatDocument = 0;
inline constexpr int wdFormatText = 2;
inline constexpr int wdFormatRTF = 6;
inline constexpr int wdFormatUnicodeText = 7;

// The first two match Automation's booleans, where false is 0 and true is -1, so a boolean
// SaveChanges argument means the same as the constant.
inline constexpr int wdDoNotSaveChanges = 0;
inline constexpr int wdSaveChanges = -1;
inline constexpr int wdPromptToSaveChanges = -2;
} // namespace constants

using com::Get;
using com::Method;
using com::Put;

// A point is 1/72 inch, so 1 inch and 2.54 centimetres both correspond to 72 points.
inline constexpr com::MemberInfo applicationMembers[] = {
    {"Visible", 1, Get | Put},
    {"Documents", 2, Get},
    {"ActiveDocument", 3, Get},
    {"Selection", 4, Get},
    {"Options", 5, Get},
    {"CentimetersToPoints", 6, Method, "Centimeters"},
    {"InchesToPoints", 7, Method, "Inches"},
    {"Quit", 8, Method, "SaveChanges,OriginalFormat,RouteDocument"},
    {"Name", 9, Get},
    {"Version", 10, Get},
};
inline constexpr com::InterfaceInfo application{
    library, "_Application", com::guid("{00020970-0000-0000-C000-000000000046}"), applicationMembers};

// In Automation, id 0 marks the default member, which is what lets a script write Documents(1) for
// Documents.Item(1). Item carries both Method and Get because callers may ask for it in either
// form. In Open, the adjacent string literals are joined into one list, so the comma ending each
// piece must stay or two argument names would merge.
inline constexpr com::MemberInfo documentsMembers[] = {
    {"Item", 0, Method | Get, "Index"},
    {"Count", 1, Get},
    {"Open", 2, Method,
     "FileName,ConfirmConversions,ReadOnly,AddToRecentFiles,PasswordDocument,PasswordTemplate,Revert,"
     "WritePasswordDocument,WritePasswordTemplate,Format,Encoding,Visible,OpenAndRepair,DocumentDirection,"
     "NoEncodingDialog"},
    {"Add", 3, Method, "Template,NewTemplate,DocumentType,Visible"},
};
inline constexpr com::InterfaceInfo documents{
    library, "Documents", com::guid("{5E0A1C01-7B3D-4C52-9E1A-3A0D51F2B101}"), documentsMembers};

// Range is a method here because it takes the Start and End of the span wanted. SaveAs takes its
// FileFormat from the wdFormat constants, not the wdOpenFormat ones.
inline constexpr com::MemberInfo documentMembers[] = {
    {"Name", 1, Get},
    {"FullName", 2, Get},
    {"Path", 3, Get},
    {"Content", 4, Get},
    {"Saved", 5, Get | Put},
    {"Range", 6, Method, "Start,End"},
    {"PageSetup", 7, Get},
    {"Tables", 8, Get},
    {"Frames", 9, Get},
    {"Bookmarks", 10, Get},
    {"ComputeStatistics", 11, Method, "Statistic,IncludeFootnotesAndEndnotes"},
    {"SaveAs", 12, Method,
     "FileName,FileFormat,LockComments,Password,AddToRecentFiles,WritePassword,ReadOnlyRecommended,"
     "EmbedTrueTypeFonts,SaveNativePictureFormat,SaveFormsData,SaveAsAOCELetter,Encoding,InsertLineBreaks,"
     "AllowSubstitutions,LineEnding,AddBiDiMarks"},
    {"Save", 13, Method},
    {"Close", 14, Method, "SaveChanges,OriginalFormat,RouteDocument"},
    {"Activate", 15, Method},
};
inline constexpr com::InterfaceInfo document{
    library, "_Document", com::guid("{0002096B-0000-0000-C000-000000000046}"), documentMembers};

// Range and Selection share many names but not their ids: Font is 4 here and 3 on Selection,
// Collapse is 8 here and 11 there. A caller must take the id from the table of the object it
// holds.
inline constexpr com::MemberInfo rangeMembers[] = {
    {"Text", 0, Get | Put},
    {"Start", 1, Get | Put},
    {"End", 2, Get | Put},
    {"Find", 3, Get},
    {"Font", 4, Get},
    {"Select", 5, Method},
    {"InsertAfter", 6, Method, "Text"},
    {"InsertBefore", 7, Method, "Text"},
    {"Collapse", 8, Method, "Direction"},
};
inline constexpr com::InterfaceInfo range{library, "Range",
                                          com::guid("{5E0A1C01-7B3D-4C52-9E1A-3A0D51F2B102}"), rangeMembers};

// Position matters for a caller that passes arguments without names: Wrap is the eighth and
// Replace the eleventh, with Format and ReplaceWith between them.
inline constexpr com::MemberInfo findMembers[] = {
    {"Text", 1, Get | Put},
    {"Execute", 2, Method,
     "FindText,MatchCase,MatchWholeWord,MatchWildcards,MatchSoundsLike,MatchAllWordForms,Forward,Wrap,Format,"
     "ReplaceWith,Replace,MatchKashida,MatchDiacritics,MatchAlefHamza,MatchControl"},
};
inline constexpr com::InterfaceInfo find{library, "Find", com::guid("{5E0A1C01-7B3D-4C52-9E1A-3A0D51F2B103}"),
                                         findMembers};

// MoveRight and MoveLeft take a unit such as wdCharacter or wdCell, then a count, then wdMove or
// wdExtend. Goto with wdGoToBookmark finds its bookmark through Name, the fourth argument, so
// Which and Count have to be skipped or left out by name.
inline constexpr com::MemberInfo selectionMembers[] = {
    {"Text", 0, Get | Put},
    {"Start", 1, Get | Put},
    {"End", 2, Get | Put},
    {"Font", 3, Get},
    {"Range", 4, Get},
    {"TypeText", 5, Method, "Text"},
    {"TypeParagraph", 6, Method},
    {"Paste", 7, Method},
    {"MoveRight", 8, Method, "Unit,Count,Extend"},
    {"MoveLeft", 9, Method, "Unit,Count,Extend"},
    {"Goto", 10, Method, "What,Which,Count,Name"},
    {"Collapse", 11, Method, "Direction"},
};
inline constexpr com::InterfaceInfo selection{
    library, "Selection", com::guid("{5E0A1C01-7B3D-4C52-9E1A-3A0D51F2B104}"), selectionMembers};

inline constexpr com::MemberInfo fontMembers[] = {
    {"Bold", 1, Get | Put},  {"Italic", 2, Get | Put}, {"Size", 3, Get | Put},
    {"Color", 4, Get | Put}, {"Name", 5, Get | Put},
};
inline constexpr com::InterfaceInfo font{library, "Font", com::guid("{5E0A1C01-7B3D-4C52-9E1A-3A0D51F2B105}"),
                                         fontMembers};

// Word measures the sizes and margins in points; Orientation takes one of the wdOrient constants.
inline constexpr com::MemberInfo pageSetupMembers[] = {
    {"PageWidth", 1, Get | Put},   {"PageHeight", 2, Get | Put},   {"Orientation", 3, Get | Put},
    {"TopMargin", 4, Get | Put},   {"BottomMargin", 5, Get | Put}, {"LeftMargin", 6, Get | Put},
    {"RightMargin", 7, Get | Put},
};
inline constexpr com::InterfaceInfo pageSetup{
    library, "PageSetup", com::guid("{5E0A1C01-7B3D-4C52-9E1A-3A0D51F2B106}"), pageSetupMembers};

inline constexpr com::MemberInfo optionsMembers[] = {
    {"CheckSpellingAsYouType", 1, Get | Put},
    {"CheckGrammarAsYouType", 2, Get | Put},
};
inline constexpr com::InterfaceInfo options{
    library, "Options", com::guid("{5E0A1C01-7B3D-4C52-9E1A-3A0D51F2B107}"), optionsMembers};

inline constexpr com::MemberInfo tablesMembers[] = {
    {"Item", 0, Method | Get, "Index"},
    {"Count", 1, Get},
    {"Add", 2, Method, "Range,NumRows,NumColumns,DefaultTableBehavior,AutoFitBehavior"},
};
inline constexpr com::InterfaceInfo tables{
    library, "Tables", com::guid("{5E0A1C01-7B3D-4C52-9E1A-3A0D51F2B108}"), tablesMembers};

// Cell takes the row before the column, and Word counts both from 1, so the top left cell is
// Cell(1, 1).
inline constexpr com::MemberInfo tableMembers[] = {
    {"Rows", 1, Get},
    {"Columns", 2, Get},
    {"Cell", 3, Method, "Row,Column"},
    {"Range", 4, Get},
};
inline constexpr com::InterfaceInfo table{library, "Table",
                                          com::guid("{5E0A1C01-7B3D-4C52-9E1A-3A0D51F2B109}"), tableMembers};

inline constexpr com::MemberInfo rowsMembers[] = {
    {"Item", 0, Method | Get, "Index"},
    {"Count", 1, Get},
};
// The last digits of these interface ids count in hexadecimal, so 10A follows Table's 109 and 110
// follows 10F. A new interface needs an unused id, since findInterface tells interfaces apart by
// it.
inline constexpr com::InterfaceInfo rows{library, "Rows", com::guid("{5E0A1C01-7B3D-4C52-9E1A-3A0D51F2B10A}"),
                                         rowsMembers};

inline constexpr com::MemberInfo columnsMembers[] = {
    {"Item", 0, Method | Get, "Index"},
    {"Count", 1, Get},
};
inline constexpr com::InterfaceInfo columns{
    library, "Columns", com::guid("{5E0A1C01-7B3D-4C52-9E1A-3A0D51F2B10B}"), columnsMembers};

// Row and Column have identical members and ids, so only the interface id and name distinguish
// them. Cell differs: its Shading is 5, not 1.
inline constexpr com::MemberInfo rowMembers[] = {
    {"Shading", 1, Get},
    {"Index", 2, Get},
};
inline constexpr com::InterfaceInfo row{library, "Row", com::guid("{5E0A1C01-7B3D-4C52-9E1A-3A0D51F2B10C}"),
                                        rowMembers};

inline constexpr com::MemberInfo columnMembers[] = {
    {"Shading", 1, Get},
    {"Index", 2, Get},
};
inline constexpr com::InterfaceInfo column{
    library, "Column", com::guid("{5E0A1C01-7B3D-4C52-9E1A-3A0D51F2B10D}"), columnMembers};

inline constexpr com::MemberInfo cellMembers[] = {
    {"Range", 1, Get},       {"Select", 2, Method}, {"RowIndex", 3, Get},
    {"ColumnIndex", 4, Get}, {"Shading", 5, Get},
};
inline constexpr com::InterfaceInfo cell{library, "Cell", com::guid("{5E0A1C01-7B3D-4C52-9E1A-3A0D51F2B10E}"),
                                         cellMembers};

inline constexpr com::MemberInfo shadingMembers[] = {
    {"Texture", 1, Get | Put},
};
inline constexpr com::InterfaceInfo shading{
    library, "Shading", com::guid("{5E0A1C01-7B3D-4C52-9E1A-3A0D51F2B10F}"), shadingMembers};

inline constexpr com::MemberInfo framesMembers[] = {
    {"Item", 0, Method | Get, "Index"},
    {"Count", 1, Get},
    {"Add", 2, Method, "Range"},
};
inline constexpr com::InterfaceInfo frames{
    library, "Frames", com::guid("{5E0A1C01-7B3D-4C52-9E1A-3A0D51F2B110}"), framesMembers};

inline constexpr com::MemberInfo frameMembers[] = {
    {"Height", 1, Get | Put},
    {"Width", 2, Get | Put},
    {"VerticalPosition", 3, Get | Put},
    {"HorizontalPosition", 4, Get | Put},
    {"HorizontalDistanceFromText", 5, Get | Put},
    {"VerticalDistanceFromText", 6, Get | Put},
    {"Select", 7, Method},
    {"Range", 8, Get},
};
inline constexpr com::InterfaceInfo frame{library, "Frame",
                                          com::guid("{5E0A1C01-7B3D-4C52-9E1A-3A0D51F2B111}"), frameMembers};

// DefaultSorting takes wdSortByName or wdSortByLocation, and in Word that order decides which
// bookmark a numeric Index reaches.
inline constexpr com::MemberInfo bookmarksMembers[] = {
    {"Item", 0, Method | Get, "Index"}, {"Count", 1, Get},
    {"Add", 2, Method, "Range,Name"},   {"Exists", 3, Method, "Name"},
    {"DefaultSorting", 4, Get | Put},   {"ShowHidden", 5, Get | Put},
};
inline constexpr com::InterfaceInfo bookmarks{
    library, "Bookmarks", com::guid("{5E0A1C01-7B3D-4C52-9E1A-3A0D51F2B112}"), bookmarksMembers};

// Name is the default member here, and Start and End are read-only, unlike those of Range, which
// also take a put.
inline constexpr com::MemberInfo bookmarkMembers[] = {
    {"Name", 0, Get}, {"Range", 1, Get},     {"Start", 2, Get},
    {"End", 3, Get},  {"Select", 4, Method}, {"Delete", 5, Method},
};
inline constexpr com::InterfaceInfo bookmark{
    library, "Bookmark", com::guid("{5E0A1C01-7B3D-4C52-9E1A-3A0D51F2B113}"), bookmarkMembers};

// Event interfaces: the servers call their subscribers with these ids.
inline constexpr com::MemberInfo applicationEventsMembers[] = {
    {"Quit", 2, Method},
    {"DocumentChange", 3, Method},
    {"DocumentOpen", 4, Method, "Doc"},
    {"NewDocument", 9, Method, "Doc"},
};
// The ids jump from 4 to 9. Subscribers recognise an event by its number, so the gap must not be
// closed by renumbering.
inline constexpr com::InterfaceInfo applicationEvents{library, "ApplicationEvents",
                                                      com::guid("{00020A00-0000-0000-C000-000000000046}"),
                                                      applicationEventsMembers};

// Id 4 is New here but DocumentOpen among the application's events, so a subscriber to both must
// know which interface a call came through. These events carry no arguments, so the document has
// to be known from the subscription itself.
inline constexpr com::MemberInfo documentEventsMembers[] = {
    {"New", 4, Method},
    {"Open", 5, Method},
    {"Close", 6, Method},
};
inline constexpr com::InterfaceInfo documentEvents{
    library, "DocumentEvents", com::guid("{000209F6-0000-0000-C000-000000000046}"), documentEventsMembers};

// Every interface of the library, for tools that name members by interface id.
std::span<const com::InterfaceInfo* const> interfaces();
// The interface with that id, or null.
const com::InterfaceInfo* findInterface(const com::Guid& iid);
// Makes the library's member names known to this process's call trace.
void registerForTracing();

} // namespace typelib::word
