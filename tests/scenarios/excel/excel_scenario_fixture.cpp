/*
 * Builds the surroundings in which the Excel scenarios run: a private runtime, a grid like the
 * main window's, workbook files, and an in-process class factory that hands out recording
 * applications. The factory and the test share one state object, which keeps the journal of calls
 * and names the workbook to open. RecordingExcelTest enters the apartment before it registers the
 * factory; at teardown it lets go of the component and the grid and revokes the factory before it
 * counts the objects still alive.
 */
#include "excel_scenario_fixture.h"

#include "platform/com/activation.h"
#include "platform/com/apartment.h"
#include "platform/com/class_factory.h"
#include "platform/com/registry.h"
#include "platform/com/text.h"
#include "platform/typelib/excel_library.h"
#include "servers/excel/biff_writer.h"
#include "servers/excel/workbook.h"
#include "tests/support/application_environment.h"

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace scenariostest {

namespace {
[[maybe_unused]] const ::testing::Environment* const environment =
    testsupport::addApplicationEnvironment("scenarios_excel_tests");
} // namespace

PrivateRuntime::PrivateRuntime()
    : testsupport::PrivateRuntime(
          (std::filesystem::temp_directory_path() / "quenlow-excel-scenarios.XXXXXX").string()) {}

// The grid is created with the form as its owner, so the raw pointer is not deleted here. The
// counts include the fixed cells, which leaves 4 columns and 2 rows for data.
GridControls::GridControls() : form(336, 443, "Quenlow", vcl::designPixelsPerInch) {
    StringGrid1 = new vcl::StringGrid(&form, "StringGrid1", {13, 306, 313, 104});
    StringGrid1->setGridColumnCount(5);
    StringGrid1->setGridRowCount(3);
}

GridCells cellsOf(const vcl::StringGrid& grid) {
    GridCells cells(static_cast<std::size_t>(grid.gridRowCount()));
    for (int row = 0; row < grid.gridRowCount(); ++row)
        for (int column = 0; column < grid.gridColumnCount(); ++column)
            cells[static_cast<std::size_t>(row)].push_back(grid.cell(column, row));
    return cells;
}

// The mark is "m", the column, then the row: column 2 of row 1 gets "m21". Marks are distinct in
// grids of up to ten columns and ten rows.
void markCells(vcl::StringGrid& grid) {
    for (int row = 0; row < grid.gridRowCount(); ++row)
        for (int column = 0; column < grid.gridColumnCount(); ++column)
            grid.setCell(column, row, "m" + std::to_string(column) + std::to_string(row));
}

void writeWorkbook(const std::filesystem::path& file, const std::vector<CellEntry>& cells,
                   bool secondSheetActive) {
    excelserver::Workbook workbook(com::utf16(file.filename().string()), com::utf16(file.string()));
    excelserver::Worksheet& first = workbook.addSheet(u"First");
    for (const auto& cell : cells)
        first.setValue({cell.row, cell.column}, cell.value);
    if (secondSheetActive) {
        workbook.addSheet(u"Second").setValue({1, 1}, excelserver::CellValue::text(u"second"));
        // Sheets are counted from 0 here, unlike cells: 1 is Second, while First stays the first
        // worksheet without being active.
        workbook.setActiveSheet(1);
    }
    const std::vector<std::uint8_t> bytes =
        excelserver::makeCompoundFile(excelserver::writeWorkbookStream(workbook));
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

RecordingExcelTest::RecordingExcelTest() {
    apartment_ = com::succeeded(com::CoInitialize());
    const com::Guid& excelClass = typelib::excel::applicationClass;
    EXPECT_EQ(com::registerProgId(com::utf16(typelib::excel::applicationProgId), excelClass), com::S_OK);
    // Each creation keeps its model object in applications_, where a test can count it, and gives
    // the client a recording object made around it. The lambda holds this, so the factory has to
    // be revoked before the fixture goes.
    auto factory = com::makeClassFactory([this]() -> com::ComPtr<com::IUnknown> {
        applications_.push_back(com::makeObject<excelserver::ApplicationObject>());
        return makeRecordingApplication(state, applications_.back());
    });
    EXPECT_EQ(com::CoRegisterClassObject(excelClass, factory.get(), &cookie_), com::S_OK);
}

RecordingExcelTest::~RecordingExcelTest() {
    XLApp.Disconnect();
    controls.reset();
    revokeExcel();
    EXPECT_EQ(state->liveObjects, 0) << "every object handed out is released";
    if (apartment_)
        com::CoUninitialize();
}

void RecordingExcelTest::revokeExcel() {
    // A cookie of 0 means nothing is registered, so the destructor can call this again after a
    // test has revoked the factory itself.
    if (cookie_ != 0)
        com::CoRevokeClassObject(cookie_);
    cookie_ = 0;
}

std::filesystem::path RecordingExcelTest::useWorkbook(const std::vector<CellEntry>& cells,
                                                      bool secondSheetActive) {
    std::filesystem::path file =
        runtime.folder() / ("workbook" + std::to_string(++workbooksWritten_) + ".xls");
    writeWorkbook(file, cells, secondSheetActive);
    state->workbookFile = file;
    return file;
}

// A start beyond the end is cut back to the end and yields an empty list.
std::vector<std::string> RecordingExcelTest::journalFrom(std::size_t from) const {
    return {state->journal.begin() + static_cast<std::ptrdiff_t>(std::min(from, state->journal.size())),
            state->journal.end()};
}

} // namespace scenariostest
