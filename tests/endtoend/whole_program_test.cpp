// The main window in one session against the real quenlow-excel and
// quenlow-word, under a display: the Excel buttons, then every Word button,
// then the window closed. What each click did is read back through
// automation. The samples are copied beside this test program, where the
// window looks for them, and the picture into its working folder.

#include "app/wdof.h"
#include "automation/call_by_name.h"
#include "platform/com/apartment.h"
#include "platform/com/coercion.h"
#include "platform/com/running_object_table.h"
#include "platform/com/text.h"
#include "platform/typelib/excel_library.h"
#include "platform/typelib/word_library.h"
#include "platform/vcl/application.h"
#include "platform/vcl/message_pump.h"
#include "scenario_fixture.h"
#include "tests/support/window_watch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <csignal>
#include <fstream>
#include <regex>
#include <set>

namespace endtoendtest {
namespace {

namespace fs = std::filesystem;
using automation::call;
using automation::callWithResult;
using automation::get;
using automation::getIndexed;
using automation::named;

using testsupport::ErrorBoxes;
using testsupport::processEnded;
using testsupport::waitRunningEvents;
using namespace scenariostest;

// The three readers below follow a reference first and convert into a variant of their own, so the
// value passed in is not changed. Text comes out as UTF-8, to compare with plain literals.
std::string text(const com::Variant& value) {
    com::Variant out;
    EXPECT_TRUE(com::succeeded(com::changeType(value.dereferenced(), com::VarType::BStr, out)));
    return com::utf8(out.string());
}
double number(const com::Variant& value) {
    com::Variant out;
    EXPECT_TRUE(com::succeeded(com::changeType(value.dereferenced(), com::VarType::R8, out)));
    return out.r8();
}
// Compared with VARIANT_FALSE because true is -1 in automation, not 1.
bool boolean(const com::Variant& value) {
    com::Variant out;
    EXPECT_TRUE(com::succeeded(com::changeType(value.dereferenced(), com::VarType::Bool, out)));
    return out.boolean() != com::VARIANT_FALSE;
}
// The search goes on one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
int occurrences(const std::string& in, const std::string& what) {
    int found = 0;
    for (auto at = in.find(what); at != std::string::npos; at = in.find(what, at + 1))
        ++found;
    return found;
}

// Sets up a registered pair of servers, the sample files and a shown window, and takes them down
// again. The work is done in the constructor and destructor, where fatal assertions cannot be
// used, so set-up failures are reported and the test goes on.
class WholeProgramTest : public ::testing::Test {
protected:
    WholeProgramTest() : previousFolder_(fs::current_path()) {
        vcl::installMessagePump();
        // Remembered because only a successful CoInitialize may be paired with CoUninitialize.
        apartment_ = com::succeeded(com::CoInitialize());

        // Done before the window is made, since its buttons start the servers by class. Each run
        // must end by itself within 20 seconds with exit code 0.
        for (const char* server : {QUENLOW_WORD_PROGRAM, QUENLOW_EXCEL_PROGRAM}) {
            QProcess registration;
            registration.start(QString::fromUtf8(server), {QStringLiteral("--regserver")});
            EXPECT_TRUE(registration.waitForFinished(20000));
            EXPECT_EQ(registration.exitCode(), 0) << registration.readAllStandardError().toStdString();
        }

        programFolder_ = testProgramFolder();
        for (const char* sample : {"3.doc", "opit.doc", "tables.doc", "xl.xls"})
            fs::copy_file(fs::path(QUENLOW_SAMPLES_DIR) / sample, programFolder_ / sample,
                          fs::copy_options::overwrite_existing);
        // One of the buttons writes this file. A leftover from an earlier run would make the later
        // check for it pass without the click.
        fs::remove(programFolder_ / "sample.doc");
        const fs::path working = runtime.folder() / "working";
        fs::create_directories(working);
        fs::copy_file(fs::path(QUENLOW_SAMPLES_DIR) / "AtExpl.jpg", working / "AtExpl.jpg");
        // The current folder belongs to the whole process, so the destructor puts the earlier one
        // back.
        fs::current_path(working);

        form_ = new TForm1;
        form_->show();
        waitRunningEvents([&] { return form_->isVisible(); });
    }

    // The order matters: the window lets go of its servers first, then the servers are told to
    // quit, which takes automation calls, and only then is the apartment closed.
    ~WholeProgramTest() override {
        if (form_)
            form_->close();
        // A closed window is deleted by a posted event, and no event loop is running here to
        // deliver it. Afterwards form_ is null if the window has gone, and the delete below does
        // nothing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete form_.data();
        endServers(typelib::word::applicationClass);
        endServers(typelib::excel::applicationClass);
        fs::remove(programFolder_ / "sample.doc");
        fs::current_path(previousFolder_);
        if (apartment_)
            com::CoUninitialize();
    }

    // Only for use while the window exists. Once it has been closed and deleted, ask form_ itself.
    TForm1& form() { return *form_; }

    // The processes serving `clsid` in this test's running-object table.
    std::set<int> serverProcesses(const com::Guid& clsid) const {
        std::set<int> processes;
        const std::string prefix = com::formatGuid(clsid) + ".";
        // With an error code a folder that does not exist gives an empty set of processes, not an
        // exception.
        std::error_code error;
        for (const auto& entry :
             fs::directory_iterator(runtime.folder() / "runtime" / "quenlow-com", error)) {
            const std::string name = entry.path().filename().string();
            // An entry is named by class id, a dot and the process id, so "4321" after the prefix
            // gives process 4321. Text that is no number gives 0 and is left out, as are entries
            // whose process has already ended.
            if (name.rfind(prefix, 0) == 0)
                if (int process = std::atoi(name.c_str() + prefix.size());
                    process > 0 && !processEnded(process))
                    processes.insert(process);
        }
        return processes;
    }

    // The earliest running server of `clsid`, for calls by name.
    static com::Variant running(const com::Guid& clsid) {
        com::ComPtr<com::IUnknown> object;
        // Gives an empty variant when no server is running; endServers stops on that.
        if (com::failed(com::GetActiveObject(clsid, object.put())))
            return {};
        return com::Variant(object.query<com::IDispatch>());
    }

    // A visible Excel asks about unsaved workbooks before it quits; the
    // test's workbooks need no keeping.
    static void quitExcelWithoutAQuestion(const com::Variant& excel) {
        const com::Variant workbooks = get(excel, "Workbooks");
        // The collection counts from 1. Marking a workbook as saved does not close it, so the
        // indices hold during the loop.
        for (std::int32_t index = 1; index <= get(workbooks, "Count").i4(); ++index)
            automation::put(getIndexed(workbooks, "Item", {index}), "Saved", true);
        call(excel, "Quit");
    }

    // Every server of `clsid` this test started is told to quit, and ended by
    // its process id if it will not.
    void endServers(const com::Guid& clsid) {
        // Taken before any server is told to quit, so that the list still names those that then
        // fail to end.
        const std::set<int> processes = serverProcesses(clsid);
        // One attempt for each process found, so a server that will not quit cannot keep the loop
        // going for ever.
        for (std::size_t attempt = 0; attempt < processes.size(); ++attempt) {
            const com::Variant server = running(clsid);
            if (server.isEmpty())
                break;
            // A failed call is swallowed so that the other servers still get their turn; one left
            // running is dealt with by process id below.
            try {
                if (clsid == typelib::word::applicationClass)
                    call(server, "Quit",
                         {named("SaveChanges", typelib::word::constants::wdDoNotSaveChanges)});
                else
                    quitExcelWithoutAQuestion(server);
            } catch (const std::exception&) {
            }
        }
        for (int process : processes) {
            // Waits up to ten seconds. The result is kept from before the kill, so a server that
            // had to be killed still fails the test.
            const bool ended = waitRunningEvents([&] { return processEnded(process); }, 10000);
            if (!ended)
                ::kill(process, SIGKILL);
            EXPECT_TRUE(ended) << "server " << process << " did not quit";
        }
    }

    void checkExcelMadeByToExcel(const com::Variant& excel) {
        EXPECT_TRUE(boolean(get(excel, "Visible")));
        const com::Variant workbooks = get(excel, "Workbooks");
        // A fatal assertion leaves only this helper; the test that called it goes on.
        ASSERT_EQ(get(workbooks, "Count").i4(), 1);
        const com::Variant workbook = getIndexed(workbooks, "Item", {1});
        EXPECT_EQ(get(get(workbook, "Worksheets"), "Count").i4(), 1);
        const com::Variant sheet = getIndexed(workbook, "Worksheets", {1});
        // Opposite corners of the five by five block are read.
        EXPECT_EQ(text(get(getIndexed(sheet, "Cells", {1, 1}), "Value2")), "XX___1___XX");
        EXPECT_EQ(text(get(getIndexed(sheet, "Cells", {5, 5}), "Value2")), "XX___1___XX");
        // Column B serves as the measure: A and E must have been made wider than it.
        const double standard = number(get(getIndexed(sheet, "Range", {"B1"}), "ColumnWidth"));
        EXPECT_GT(number(get(getIndexed(sheet, "Range", {"A1"}), "ColumnWidth")), standard);
        EXPECT_GT(number(get(getIndexed(sheet, "Range", {"E1"}), "ColumnWidth")), standard);
    }

    // Declared first, so it is destroyed after the members below and after the destructor's body,
    // which still reads its folder to find the servers.
    PrivateRuntime runtime;
    fs::path programFolder_;
    // Becomes null when the window deletes itself, which keeps the destructor from closing or
    // deleting it again.
    QPointer<TForm1> form_;

private:
    fs::path previousFolder_;
    bool apartment_ = false;
};

TEST_F(WholeProgramTest, ExcelButtonsThenEveryWordButtonThenClosingTheWindow) {
    // Gathers the texts of error boxes. It is checked after the clicks with fatal assertions,
    // because each later step builds on what the earlier ones left open.
    ErrorBoxes boxes;
    const com::Guid excelClass = typelib::excel::applicationClass;
    const com::Guid wordClass = typelib::word::applicationClass;

    // "From Excel" on the sample: the grid as value-to-text gives the cells,
    // the Excel it started gone afterwards.
    form().Button15->click();
    ASSERT_TRUE(boxes.texts.empty()) << boxes.all();
    const vcl::StringGrid& grid = *form().StringGrid1;
    EXPECT_FALSE(form().XLApp.isConnected());
    // Four columns and five rows of data, plus the heading column and row at index 0. The loops
    // below therefore begin at 1 and take 1 off to index `expected`.
    ASSERT_EQ(grid.gridColumnCount(), 5);
    ASSERT_EQ(grid.gridRowCount(), 6);
    // Deliveries appear as plain day numbers because the cells' values are converted, not their
    // displayed text; empty cells give empty strings.
    const std::vector<std::vector<std::string>> expected = {
        {"Item", "Count", "Price", "Delivered"}, {"Apples", "12", "2.5", "37694"}, {"Pears", "7", "1.25", ""},
        {"Plums", "", "0.5", "37712"},           {"Checked", "True", "", "False"},
    };
    for (int row = 1; row <= 5; ++row)
        for (int column = 1; column <= 4; ++column)
            EXPECT_EQ(grid.cell(column, row),
                      expected[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)])
                << "column " << column << ", row " << row;
    // The process may end a little after the click returns, so this waits.
    EXPECT_TRUE(waitRunningEvents([&] { return serverProcesses(excelClass).empty(); })) << "Excel quit";

    // "To Excel" twice: two processes, each visible with its own workbook.
    form().Button13->click();
    form().Button13->click();
    ASSERT_TRUE(boxes.texts.empty()) << boxes.all();
    const std::set<int> excels = serverProcesses(excelClass);
    ASSERT_EQ(excels.size(), 2u);
    {
        SCOPED_TRACE("first Excel");
        const com::Variant first = running(excelClass);
        checkExcelMadeByToExcel(first);
        // The process has to end although `first` still holds a reference to it.
        quitExcelWithoutAQuestion(first);
        EXPECT_TRUE(waitRunningEvents([&] { return processEnded(*excels.begin()); }));
    }
    {
        SCOPED_TRACE("second Excel");
        checkExcelMadeByToExcel(running(excelClass));
    }

    // "From Excel" while that Excel runs: it is attached to, and the sample
    // opened there is not the active sheet's workbook it can activate in.
    form().StringGrid1->setCell(1, 1, "mark");
    form().Button15->click();
    ASSERT_EQ(boxes.texts.size(), 1u) << boxes.all();
    EXPECT_NE(boxes.texts[0].find("cannot activate"), std::string::npos) << boxes.texts[0];
    EXPECT_EQ(grid.cell(1, 1), "mark") << "the grid is not touched";
    // The failed click leaves the connection open, so the test disconnects by hand and ends this
    // Excel before the Word part.
    EXPECT_TRUE(form().XLApp.isConnected());
    EXPECT_EQ(serverProcesses(excelClass).size(), 1u);
    form().XLApp.Disconnect();
    endServers(excelClass);
    // Emptied so that the checks below see only boxes opened from here on.
    boxes.texts.clear();

    // Every Word button, in one Word.
    form().Button11->click();
    ASSERT_TRUE(boxes.texts.empty()) << boxes.all();
    ASSERT_EQ(serverProcesses(wordClass).size(), 1u);
    // Taken from the window's own component, so the test looks at the very Word the buttons work
    // on.
    const com::Variant word(form().WordApplication1.defaultInterface());
    EXPECT_TRUE(boolean(get(word, "Visible")));
    // Both ask Word afresh at each call, because the buttons change which document is active.
    auto activeDocument = [&] { return get(word, "ActiveDocument"); };
    auto documentText = [&] { return text(get(get(activeDocument(), "Content"), "Text")); };

    form().Button1->click();
    ASSERT_TRUE(boxes.texts.empty()) << boxes.all();
    EXPECT_EQ(text(get(activeDocument(), "Name")), "3.doc");
    const int manBefore = occurrences(documentText(), "X-Man");

    form().Button4->click();
    ASSERT_TRUE(boxes.texts.empty()) << boxes.all();
    EXPECT_EQ(occurrences(documentText(), "M_A_T_R_I_X"), 1);
    // Exactly one occurrence was replaced: one new word, and one old word fewer than before the
    // click.
    EXPECT_EQ(occurrences(documentText(), "X-Man"), manBefore - 1);

    form().Button5->click();
    ASSERT_TRUE(boxes.texts.empty()) << boxes.all();
    const com::Variant pageSetup = get(activeDocument(), "PageSetup");
    // Page sizes are in points, 72 to the inch: 100 mm is 100 / 25.4 * 72 = 283.46. The tolerance
    // covers the rounding.
    EXPECT_NEAR(number(get(pageSetup, "PageWidth")), 283.46, 0.01);
    EXPECT_EQ(get(pageSetup, "Orientation").i4(), typelib::word::constants::wdOrientLandscape);

    form().Button2->click();
    ASSERT_TRUE(boxes.texts.empty()) << boxes.all();
    EXPECT_EQ(serverProcesses(wordClass).size(), 1u) << "the running Word is used";
    ASSERT_TRUE(fs::exists(programFolder_ / "sample.doc"));

    form().Button6->click();
    ASSERT_TRUE(boxes.texts.empty()) << boxes.all();
    // Range(25, 35) covers ten characters, from position 25 up to but not including 35.
    EXPECT_EQ(form().Edit1->content(),
              text(get(callWithResult(activeDocument(), "Range", {25, 35}), "Text")));
    EXPECT_NE(documentText().find("-- INSERTED --"), std::string::npos);

    form().Button7->click();
    ASSERT_TRUE(boxes.texts.empty()) << boxes.all();
    EXPECT_EQ(text(get(activeDocument(), "Name")), "opit.doc");
    // Kept from before the next click, as the measure for how many "Picture" remain after it.
    const std::string opit = documentText();
    const com::Variant selection = get(word, "Selection");
    EXPECT_EQ(text(get(selection, "Text")), "Picture");
    // The last occurrence must be the selected one. rfind counts bytes and Word counts characters,
    // so the two agree only while the text before it is made of single-byte characters.
    EXPECT_EQ(get(selection, "Start").i4(), static_cast<int>(opit.rfind("Picture")));

    form().Button8->click();
    ASSERT_TRUE(boxes.texts.empty()) << boxes.all();
    EXPECT_EQ(occurrences(documentText(), "Picture"), occurrences(opit, "Picture") - 1)
        << "the last one pasted over";

    form().Button14->click();
    ASSERT_TRUE(boxes.texts.empty()) << boxes.all();
    const com::Variant frames = get(activeDocument(), "Frames");
    ASSERT_EQ(get(frames, "Count").i4(), 1);
    EXPECT_EQ(number(get(callWithResult(frames, "Item", {1}), "Width")), 104.0);

    form().Button9->click();
    ASSERT_TRUE(boxes.texts.empty()) << boxes.all();
    // The whole caption must match. Only its form is checked, not the counts, which depend on the
    // document and its layout.
    EXPECT_TRUE(std::regex_match(form().Button9->caption(),
                                 std::regex(R"(Words: \d+, Znaki: \d+, Znaki with _: \d+, Pages: \d+)")))
        << form().Button9->caption();

    form().Button10->click();
    ASSERT_TRUE(boxes.texts.empty()) << boxes.all();
    EXPECT_TRUE(std::regex_match(form().Button10->caption(),
                                 std::regex(R"(Table \(Rows and Columns\) - Rows: \d+, Columns: \d+)")))
        << form().Button10->caption();
    EXPECT_EQ(text(get(activeDocument(), "Name")), "tables.doc");
    // Kept to compare after the window has closed; at least the four documents opened by the
    // clicks must be there.
    const int documents = get(get(word, "Documents"), "Count").i4();
    EXPECT_GE(documents, 4) << "3.doc, sample.doc, opit.doc, tables.doc";

    // Closing the window lets go of Word, which stays with its documents.
    const int wordProcess = *serverProcesses(wordClass).begin();
    form().close();
    // Delivers the posted deletion, as no event loop runs here. From this point form() must not be
    // used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form_.isNull()) << "the window freed itself";
    EXPECT_TRUE(boxes.texts.empty()) << boxes.all();
    EXPECT_FALSE(processEnded(wordProcess));
    const com::Variant left = running(wordClass);
    ASSERT_FALSE(left.isEmpty());
    EXPECT_TRUE(boolean(get(left, "Visible")));
    // The same number as before: closing the window has closed none of Word's documents.
    EXPECT_EQ(get(get(left, "Documents"), "Count").i4(), documents);
}

} // namespace
} // namespace endtoendtest
