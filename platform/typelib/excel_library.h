#pragma once

// The Excel object library: one member table per interface, shared by the
// stand-in Excel (which answers names and dispatches ids from it) and by its
// clients (which call by these ids). Member ids are fixed here and never
// derived from the order of the entries. The Range ids that clients compile
// in (SpecialCells 410, Activate 304, Row 257, Column 240, Item 170,
// Value2 1388) are the long-established ones; the others are this library's.
//
// Every property answers a get and a method call alike (the dispatch helper
// serves both); those marked Put also take a put, after their index
// arguments when they have parameters.

#include "platform/com/guid.h"
#include "platform/com/member_table.h"

#include <span>
#include <string_view>

namespace typelib::excel {

inline constexpr std::string_view library = "Excel";
inline constexpr std::string_view applicationProgId = "Excel.Application.10";
inline constexpr com::Guid applicationClass = com::guid("{00024500-0000-0000-C000-000000000046}");

// The enumeration values the object model takes and gives.
namespace constants {
inline constexpr int xlCellTypeLastCell = 11;

inline constexpr int xlTop = -4160;
inline constexpr int xlCenter = -4108;
inline constexpr int xlBottom = -4107;
inline constexpr int xlJustify = -4130;
inline constexpr int xlDistributed = -4117;

inline constexpr int xlA1 = 1;
inline constexpr int xlR1C1 = -4150;

// Workbooks.Add's template for a workbook of one worksheet.
inline constexpr int xlWBATWorksheet = -4167;

// Cell error values; an error cell reads as the error-kind value
// 0x800A0000 + code.
inline constexpr int xlErrNull = 2000;
inline constexpr int xlErrDiv0 = 2007;
inline constexpr int xlErrValue = 2015;
inline constexpr int xlErrRef = 2023;
inline constexpr int xlErrName = 2029;
inline constexpr int xlErrNum = 2036;
inline constexpr int xlErrNA = 2042;
inline constexpr unsigned errorValueBase = 0x800A0000u;

// The status of a member that fails for a reason of the workbook's own
// (a file that cannot be opened, a range that cannot be activated).
inline constexpr unsigned applicationError = 0x800A03ECu;
} // namespace constants

using com::Get;
using com::Method;
using com::Put;

inline constexpr com::MemberInfo applicationMembers[] = {
    {"Workbooks", 1, Get},
    {"ActiveWorkbook", 2, Get},
    {"ActiveSheet", 3, Get},
    {"ActiveCell", 4, Get},
    {"Cells", 5, Get | Put, "RowIndex,ColumnIndex"},
    {"Range", 6, Get | Put, "Cell1,Cell2"},
    {"Visible", 7, Get | Put},
    {"Quit", 8, Method},
    {"SheetsInNewWorkbook", 9, Get | Put},
    {"Worksheets", 10, Get, "Index"},
    {"Sheets", 11, Get, "Index"},
    {"UserControl", 12, Get | Put},
    {"Columns", 13, Get, "Index"},
    {"Rows", 14, Get, "Index"},
};
inline constexpr com::InterfaceInfo application{
    library, "_Application", com::guid("{000208D5-0000-0000-C000-000000000046}"), applicationMembers};

inline constexpr com::MemberInfo workbooksMembers[] = {
    {"_Default", 0, Get, "Index"},
    {"Item", 1, Get, "Index"},
    {"Count", 2, Get},
    {"Add", 3, Method, "Template"},
    {"Open", 4, Method,
     "Filename,UpdateLinks,ReadOnly,Format,Password,WriteResPassword,IgnoreReadOnlyRecommended,Origin,"
     "Delimiter,Editable,Notify,Converter,AddToMru"},
    {"Close", 5, Method},
};
inline constexpr com::InterfaceInfo workbooks{
    library, "Workbooks", com::guid("{5E0A1C02-7B3D-4C52-9E1A-3A0D51F2B201}"), workbooksMembers};

inline constexpr com::MemberInfo workbookMembers[] = {
    {"Name", 1, Get},
    {"FullName", 2, Get},
    {"Path", 3, Get},
    {"Worksheets", 4, Get, "Index"},
    {"Sheets", 5, Get, "Index"},
    {"ActiveSheet", 6, Get},
    {"Activate", 7, Method},
    {"Close", 8, Method, "SaveChanges,Filename,RouteWorkbook"},
    {"Saved", 9, Get | Put},
    {"Date1904", 10, Get},
    {"ReadOnly", 11, Get},
    {"Save", 12, Method},
    {"SaveAs", 13, Method,
     "Filename,FileFormat,Password,WriteResPassword,ReadOnlyRecommended,CreateBackup,AccessMode,"
     "ConflictResolution,AddToMru,TextCodepage,TextVisualLayout,Local"},
};
inline constexpr com::InterfaceInfo workbook{
    library, "_Workbook", com::guid("{5E0A1C02-7B3D-4C52-9E1A-3A0D51F2B202}"), workbookMembers};

// The worksheets of a workbook; `Worksheets` and `Sheets` both answer it.
inline constexpr com::MemberInfo sheetsMembers[] = {
    {"_Default", 0, Get, "Index"},
    {"Item", 1, Get, "Index"},
    {"Count", 2, Get},
};
inline constexpr com::InterfaceInfo sheets{
    library, "Sheets", com::guid("{5E0A1C02-7B3D-4C52-9E1A-3A0D51F2B203}"), sheetsMembers};

inline constexpr com::MemberInfo worksheetMembers[] = {
    {"Name", 1, Get | Put},
    {"Cells", 2, Get | Put, "RowIndex,ColumnIndex"},
    {"Range", 3, Get | Put, "Cell1,Cell2"},
    {"Activate", 4, Method},
    {"UsedRange", 5, Get},
    {"Index", 6, Get},
    {"Columns", 7, Get, "Index"},
    {"Rows", 8, Get, "Index"},
};
inline constexpr com::InterfaceInfo worksheet{
    library, "_Worksheet", com::guid("{000208D8-0000-0000-C000-000000000046}"), worksheetMembers};

inline constexpr com::MemberInfo rangeMembers[] = {
    // The default member: the value without arguments, a cell with them.
    {"_Default", 0, Get | Put, "RowIndex,ColumnIndex"},
    {"Value", 1, Get | Put, "RangeValueDataType"},
    {"VerticalAlignment", 2, Get | Put},
    {"Columns", 3, Get, "Index"},
    {"Rows", 4, Get, "Index"},
    {"AutoFit", 5, Method},
    {"Count", 6, Get},
    {"Address", 7, Get, "RowAbsolute,ColumnAbsolute,ReferenceStyle,External,RelativeTo"},
    {"Cells", 8, Get | Put, "RowIndex,ColumnIndex"},
    {"ColumnWidth", 9, Get | Put},
    {"Worksheet", 10, Get},
    {"Text", 11, Get},
    {"ClearContents", 12, Method},
    {"Item", 170, Get | Put, "RowIndex,ColumnIndex"},
    {"Column", 240, Get},
    {"Row", 257, Get},
    {"Activate", 304, Method},
    {"SpecialCells", 410, Method, "Type,Value"},
    {"Value2", 1388, Get | Put},
};
inline constexpr com::InterfaceInfo range{library, "Range",
                                          com::guid("{5E0A1C02-7B3D-4C52-9E1A-3A0D51F2B204}"), rangeMembers};

// The application's events: Excel calls its subscribers with these ids.
inline constexpr com::MemberInfo applicationEventsMembers[] = {
    {"NewWorkbook", 1, Method, "Wb"},        {"SheetActivate", 2, Method, "Sh"},
    {"SheetChange", 3, Method, "Sh,Target"}, {"WorkbookOpen", 4, Method, "Wb"},
    {"WorkbookActivate", 5, Method, "Wb"},
};
inline constexpr com::InterfaceInfo applicationEvents{
    library, "AppEvents", com::guid("{00024413-0000-0000-C000-000000000046}"), applicationEventsMembers};

// Every interface of the library, for tools that name members by interface id.
std::span<const com::InterfaceInfo* const> interfaces();
// The interface with that id, or null.
const com::InterfaceInfo* findInterface(const com::Guid& iid);
// Makes the library's member names known to this process's call trace.
void registerForTracing();

} // namespace typelib::excel
