// The two Excel buttons against real quenlow-excel processes, the result
// read back through automation.

#include "app/wdof.h"
#include "automation/call_by_name.h"
#include "excel_scenario_fixture.h"
#include "platform/com/apartment.h"
#include "platform/com/registry.h"
#include "platform/com/running_object_table.h"
#include "platform/typelib/excel_library.h"
#include "scenarios/excel/grid_from_excel.h"
#include "scenarios/excel/sheet_to_excel.h"
#include "tests/support/processes.h"

#include <csignal>
#include <poll.h>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace scenariostest {
namespace {

using testsupport::isRunning;
using testsupport::waitForExit;

// quenlow-excel registered as "Excel.Application.10" in a private registry,
// the XLApp component and the main window's grid; every Excel seen in the
// running-object table is ended at teardown.
class EndToEndTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so registerLocalServer already writes to the
    // private registry. apartment_ keeps whether CoInitialize succeeded, because only a successful
    // call may be paired with CoUninitialize.
    EndToEndTest() {
        apartment_ = com::succeeded(com::CoInitialize());
        EXPECT_EQ(com::registerLocalServer(u"Excel.Application.10", typelib::excel::applicationClass,
                                           QUENLOW_EXCEL_PROGRAM),
                  com::S_OK);
    }
    // XLApp lets go of its Excel first. One last look at the table then adds processes the test
    // did not ask about to seen_; the runtime folder still exists, as members are destroyed only
    // after this body.
    ~EndToEndTest() override {
        XLApp.Disconnect();
        registeredPids();
        for (int pid : seen_) {
            // An Excel that has already exited gets no signal, but waitpid is called for it too,
            // so that an ended child does not stay behind as a zombie. For a pid that is no child
            // to wait for, waitpid returns an error, which is ignored.
            if (isRunning(pid))
                ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (apartment_)
            com::CoUninitialize();
    }

    // The Excels registered now, earliest first by process id order.
    std::set<int> registeredPids() {
        // An entry is named by the class id, a dot and the process id: with the prefix cut off, an
        // entry ending in ".4711" gives 4711. A rest without leading digits gives 0 and is
        // skipped, as is an entry whose process has ended.
        const std::string prefix = com::formatGuid(typelib::excel::applicationClass) + ".";
        std::set<int> pids;
        // With the error code, a folder that does not exist yet counts as having no entries
        // instead of throwing.
        std::error_code error;
        for (const auto& entry :
             std::filesystem::directory_iterator(runtime.runtime() / "quenlow-com", error)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) == 0)
                if (int pid = std::atoi(name.c_str() + prefix.size()); pid > 0 && isRunning(pid))
                    pids.insert(pid);
        }
        // seen_ only grows, so an Excel that has since left the table is still waited for at
        // teardown.
        seen_.insert(pids.begin(), pids.end());
        return pids;
    }

    // The earliest running Excel, as a value for calls by name.
    com::Variant runningExcel() {
        com::ComPtr<com::IUnknown> running;
        // Finding no running Excel is an ordinary answer: the caller gets an empty Variant and can
        // test it with isEmpty.
        if (com::failed(com::GetActiveObject(typelib::excel::applicationClass, running.put())))
            return {};
        return com::Variant(running.query<com::IDispatch>());
    }

    PrivateRuntime runtime;
    oleserver::ExcelApplication XLApp;
    std::unique_ptr<GridControls> controls = std::make_unique<GridControls>();

private:
    bool apartment_ = false;
    std::set<int> seen_;
};

using automation::get;
using automation::getIndexed;

TEST_F(EndToEndTest, ToExcelTwiceLeavesTwoVisibleExcelsEachWithItsOneSheetWorkbook) {
    scenarios::Button13Click();
    scenarios::Button13Click();
    const std::set<int> excels = registeredPids();
    ASSERT_EQ(excels.size(), 2u) << "two processes";
    EXPECT_FALSE(XLApp.isConnected());

    // Each in turn: the earliest registered answers, then quits.
    for (int pid : excels) {
        SCOPED_TRACE(pid);
        // Nothing here tells which process answered. The wait for pid at the end of the pass
        // settles it: had another Excel answered, Quit would end that one and pid would keep
        // running. The wait also keeps the next pass from being given the same Excel again.
        const com::Variant excel = runningExcel();
        ASSERT_FALSE(excel.isEmpty());
        EXPECT_EQ(get(excel, "Visible").boolean(), com::VARIANT_TRUE);
        const com::Variant workbooks = get(excel, "Workbooks");
        ASSERT_EQ(get(workbooks, "Count").i4(), 1);
        const com::Variant workbook = getIndexed(workbooks, "Item", {1});
        EXPECT_EQ(get(get(workbook, "Worksheets"), "Count").i4(), 1);
        const com::Variant sheet = getIndexed(workbook, "Worksheets", {1});
        EXPECT_EQ(get(getIndexed(sheet, "Cells", {1, 1}), "Value2").string(), u"XX___1___XX");
        EXPECT_EQ(get(getIndexed(sheet, "Cells", {5, 5}), "Value2").string(), u"XX___1___XX");
        EXPECT_EQ(get(get(sheet, "UsedRange"), "Address").string(), u"$A$1:$E$5");
        EXPECT_EQ(get(get(sheet, "Cells"), "VerticalAlignment").i4(), typelib::excel::constants::xlCenter);
        // Column B holds no text, so AutoFit leaves it at the standard width. It is the measure
        // for A and E, which grow to fit the eleven characters written there.
        const double standard = get(getIndexed(sheet, "Range", {"B1"}), "ColumnWidth").r8();
        EXPECT_GT(get(getIndexed(sheet, "Range", {"A1"}), "ColumnWidth").r8(), standard);
        EXPECT_GT(get(getIndexed(sheet, "Range", {"E1"}), "ColumnWidth").r8(), standard);
        // A visible Excel asks about an unsaved workbook before it quits.
        automation::put(workbook, "Saved", true);
        automation::call(excel, "Quit");
        EXPECT_TRUE(waitForExit(pid, 10000));
    }
}

TEST_F(EndToEndTest, FromExcelFillsTheGridFromTheSampleAndExcelIsGoneAfterwards) {
    scenarios::Button15Click(XLApp, *controls->StringGrid1);

    const vcl::StringGrid& grid = *controls->StringGrid1;
    EXPECT_FALSE(XLApp.isConnected());
    // The fixed column and row come on top of the sample's four columns and five rows. These are
    // assertions because the loop below reads cells up to (4, 5).
    ASSERT_EQ(grid.gridColumnCount(), 5);
    ASSERT_EQ(grid.gridRowCount(), 6);
    // Holds the data cells only, so each index is one less than in the grid: cell(4, 2) is
    // compared with expected[1][3], "37694". Empty cells become empty text, booleans True or
    // False.
    const GridCells expected = {
        {"Item", "Count", "Price", "Delivered"}, {"Apples", "12", "2.5", "37694"}, {"Pears", "7", "1.25", ""},
        {"Plums", "", "0.5", "37712"},           {"Checked", "True", "", "False"},
    };
    for (int row = 1; row <= 5; ++row)
        for (int column = 1; column <= 4; ++column)
            EXPECT_EQ(grid.cell(column, row),
                      expected[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)])
                << "column " << column << ", row " << row;

    // The Excel it started was told to quit: nothing of it is left running.
    for (const auto& entry : std::filesystem::directory_iterator(runtime.runtime() / "quenlow-com"))
        ADD_FAILURE() << "still registered: " << entry.path().filename();
    EXPECT_TRUE(runningExcel().isEmpty());
}

// Connecting finds the running Excel and opens xl.xls there as the second workbook, which becomes
// the active one. The scenario then takes workbook 1, here Book1, and a cell on a sheet that is
// not active cannot be activated. That comes before any value is read, so the grid keeps its
// marks.
TEST_F(EndToEndTest, FromExcelWhileAnExcelOfToExcelIsRunningFailsAtActivate) {
    scenarios::Button13Click();
    ASSERT_EQ(registeredPids().size(), 1u);
    markCells(*controls->StringGrid1);
    const GridCells before = cellsOf(*controls->StringGrid1);

    const std::string message = errorOf([&] { scenarios::Button15Click(XLApp, *controls->StringGrid1); });

    EXPECT_NE(message.find("cannot activate"), std::string::npos) << message;
    EXPECT_EQ(cellsOf(*controls->StringGrid1), before);
    EXPECT_TRUE(XLApp.isConnected()) << "the Excel found running stays connected";
    EXPECT_EQ(registeredPids().size(), 1u) << "it attached to the running Excel, and did not quit it";
    const com::Variant excel = runningExcel();
    EXPECT_EQ(get(get(excel, "Workbooks"), "Count").i4(), 2) << "xl.xls was opened beside Book1";
    EXPECT_EQ(get(get(excel, "ActiveWorkbook"), "Name").string(), u"xl.xls");
}

// From Excel has to come first: an Excel left by To Excel would be attached to, and Activate would
// fail as in the test before. Its own Excel has quit by the time Button13 is clicked, so the one
// process counted then is To Excel's.
TEST_F(EndToEndTest, TheWindowsExcelButtonsRunTheirScenarios) {
    TForm1 Form1;
    Form1.Button15->click();
    EXPECT_EQ(Form1.StringGrid1->gridRowCount(), 6);
    EXPECT_EQ(Form1.StringGrid1->cell(4, 2), "37694");
    EXPECT_FALSE(Form1.XLApp.isConnected());
    EXPECT_TRUE(registeredPids().empty()) << "the Excel of From Excel quit";

    Form1.Button13->click();
    ASSERT_EQ(registeredPids().size(), 1u);
    const com::Variant excel = runningExcel();
    EXPECT_EQ(get(excel, "Visible").boolean(), com::VARIANT_TRUE);
    EXPECT_EQ(get(getIndexed(get(excel, "ActiveSheet"), "Cells", {5, 5}), "Value2").string(), u"XX___1___XX");
    EXPECT_EQ(Form1.StringGrid1->cell(4, 2), "37694") << "To Excel leaves the grid alone";
}

} // namespace
} // namespace scenariostest
