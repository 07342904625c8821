#pragma once

// The calls each Excel scenario's Part lists, in the recording Excel's
// journal form (recording_excel.h), written from the Parts' tables.

#include <string>
#include <vector>

namespace scenariostest {

using Calls = std::vector<std::string>;

inline const std::string omitted = "Error:80020004";
inline const std::string allCells = "Range($A$1:$IV$65536)";

// "To Excel": every call by name, each after the lookup of the name sent.
inline Calls sheetToExcelCalls() {
    const std::string text = "BStr:XX___1___XX";
    return {
        "lookup SheetsInNewWorkbook",
        "_Application.SheetsInNewWorkbook put(I4:1)",
        "lookup WorkBooks",
        "_Application.Workbooks method|get()",
        "lookup Add",
        "Workbooks.Add method|get()",
        "lookup WorkSheets",
        "_Workbook.Worksheets get(I4:1)",
        "lookup Cells",
        "_Worksheet.Cells method|get()",
        "lookup VerticalAlignment",
        allCells + ".VerticalAlignment put(I4:-4108)",
        "lookup Cells",
        "_Worksheet.Cells put(I4:1, I4:1, " + text + ")",
        "lookup Cells",
        "_Worksheet.Cells put(I4:5, I4:5, " + text + ")",
        "lookup Cells",
        "_Worksheet.Cells method|get()",
        "lookup Columns",
        allCells + ".Columns method|get()",
        "lookup AutoFit",
        allCells + ".AutoFit method()",
        "lookup Visible",
        "_Application.Visible put(Bool:-1)",
    };
}

// "From Excel" up to Open, with the path it passes.
inline Calls openCalls(const std::string& path) {
    std::string arguments = "BStr:" + path;
    for (int i = 0; i < 12; ++i)
        arguments += ", " + omitted;
    return {"_Application.Workbooks get()", "Workbooks.Open method(" + arguments + ")"};
}

// "From Excel" from the first workbook to the last cell's activation.
inline Calls lastCellCalls(const std::string& lastCell) {
    return {
        "_Application.Workbooks get()",
        "Workbooks.Item get(I4:1)",
        "_Workbook.Worksheets get()",
        "Sheets.Item get(I4:1)",
        "_Worksheet.Cells get()",
        allCells + ".SpecialCells method(I4:11, " + omitted + ")",
        "Range(" + lastCell + ").Activate method()",
    };
}

// "From Excel" from the active cell to Quit, for a last cell at
// `lastCell` ("$D$5"), row `row` and column `column`.
inline Calls valueCalls(const std::string& lastCell, int row, int column, const std::string& area) {
    const std::string cell = "Range(" + lastCell + ")";
    return {
        "_Application.ActiveCell get()",
        cell + ".Row get()",
        "_Application.ActiveCell get()",
        cell + ".Column get()",
        "_Application.Cells get()",
        allCells + ".Item get(I4:" + std::to_string(row) + ", I4:" + std::to_string(column) + ")",
        "_Application.Range get(BStr:A1, Dispatch:" + cell + ")",
        "Range(" + area + ").Value2 get()",
        "_Application.Quit method()",
    };
}

inline void append(Calls& calls, const Calls& more) {
    calls.insert(calls.end(), more.begin(), more.end());
}

} // namespace scenariostest
