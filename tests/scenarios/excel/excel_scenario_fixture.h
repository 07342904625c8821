#pragma once

#include "oleserver/excel_application.h"
#include "platform/vcl/form.h"
#include "platform/vcl/string_grid.h"
#include "recording_excel.h"
#include "servers/excel/cell_value.h"
#include "tests/support/private_runtime.h"
#include "tests/support/test_program.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace scenariostest {

// A private registry and runtime folder, set for this process while it lives.
class PrivateRuntime : public testsupport::PrivateRuntime {
public:
    PrivateRuntime();
};

// The grid of the main window, as the window makes it: 5 columns and 3
// rows with one fixed of each, on a form of its own at 96 dpi.
struct GridControls {
    GridControls();
    vcl::Form form;
    vcl::StringGrid* StringGrid1;
};

// Every cell of the grid, row by row: rows[row][column].
using GridCells = std::vector<std::vector<std::string>>;
GridCells cellsOf(const vcl::StringGrid& grid);
// Writes a mark into every cell of the grid, fixed ones included, so that
// a test sees which cells a scenario wrote.
void markCells(vcl::StringGrid& grid);

// One cell of a workbook written for a test.
struct CellEntry {
    int row;
    int column;
    excelserver::CellValue value;
};

// Writes a BIFF8 workbook whose first sheet holds `cells`; with
// `secondSheetActive` a second sheet is added and saved as the active one.
void writeWorkbook(const std::filesystem::path& file, const std::vector<CellEntry>& cells,
                   bool secondSheetActive = false);

// The folder of this test program, as ProgramFolder gives it.
using testsupport::testProgramFolder;

using testsupport::errorOf;

// A recording Excel registered in-process under Excel's application class
// (every creation a new application object of the model), with
// "Excel.Application.10" in a private registry, the XLApp component and
// the main window's grid. On tear-down the component is disconnected and
// every object the recording Excel handed out must have been released.
class RecordingExcelTest : public ::testing::Test {
public:
    RecordingExcelTest();
    ~RecordingExcelTest() override;

    void revokeExcel();
    // The file "xl.xls" stands for from now on, written with these cells.
    std::filesystem::path useWorkbook(const std::vector<CellEntry>& cells, bool secondSheetActive = false);
    // The journal's entries from `from` on.
    std::vector<std::string> journalFrom(std::size_t from) const;
    // The application objects the class factory made, in order.
    const std::vector<com::ComPtr<excelserver::ApplicationObject>>& applications() const {
        return applications_;
    }

    PrivateRuntime runtime;
    std::shared_ptr<ExcelState> state = std::make_shared<ExcelState>();
    oleserver::ExcelApplication XLApp;
    std::unique_ptr<GridControls> controls = std::make_unique<GridControls>();

private:
    bool apartment_ = false;
    std::uint32_t cookie_ = 0;
    int workbooksWritten_ = 0;
    std::vector<com::ComPtr<excelserver::ApplicationObject>> applications_;
};

} // namespace scenariostest
