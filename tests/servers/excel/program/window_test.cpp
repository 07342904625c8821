// The windows of a visible Excel, in-process: what they show of the
// workbooks, what a person's typing does to the cells, and what closing
// them asks.

#include "file_hazards.h"
#include "platform/com/text.h"
#include "platform/typelib/excel_library.h"
#include "servers/excel/application_object.h"
#include "servers/excel/biff_writer.h"
#include "servers/excel/objects.h"
#include "servers/excel/program/cell_entry.h"
#include "servers/excel/program/excel_program.h"
#include "servers/excel/program/formula_bar.h"
#include "servers/excel/program/grid_font.h"
#include "servers/excel/program/server_classes.h"
#include "servers/excel/program/sheet_model.h"
#include "servers/excel/program/sheet_view.h"
#include "servers/excel/program/window_set.h"
#include "servers/excel/program/workbook_window.h"
#include "servers/excel/workbook_reader.h"
#include "tests/servers/excel/excel_test_support.h"
#include "tests/support/window_watch.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <unistd.h>

namespace excelprogramtest {
namespace {

using excelprogram::UnsavedChoice;
using excelprogram::WindowSet;
using excelprogram::WorkbookWindow;
using excelserver::CellValue;
namespace constants = typelib::excel::constants;

// QApplication keeps references to the argument count and array for its whole life, so they are
// globals that outlast it. The name is a writable array because argv takes non-const characters.
int argumentCount = 1;
char programName[] = "servers_excel_program_window_tests";
char* arguments[] = {programName, nullptr};

// Qt allows one QApplication per process, and widgets need it first. It is therefore made before
// the first test and shared by all of them.
class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { application_ = std::make_unique<QApplication>(argumentCount, arguments); }
    void TearDown() override { application_.reset(); }

private:
    std::unique_ptr<QApplication> application_;
};

// Initialising this variable registers the environment before main runs the tests. GoogleTest
// takes ownership of the object and deletes it.
[[maybe_unused]] const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

// A session with its windows, and a person who answers the question about
// unsaved changes as told and counts how often it was asked.
class WindowTest : public ::testing::Test {
protected:
    // The callback stands in for the message box: it notes the workbook's name and returns answer_
    // as it is at that moment, so a test may set the answer up to the time it closes a window.
    // Both members it uses are declared before windows_ and so outlive it.
    WindowTest()
        : session_(std::make_shared<excelserver::Session>()),
          windows_(session_, [this](QWidget*, const QString& name) {
              asked_.push_back(name.toStdString());
              return answer_;
          }) {
        char pattern[] = "/tmp/quenlow-excel-windows-XXXXXX";
        folder_ = ::mkdtemp(pattern);
    }
    // Deletions put off with deleteLater normally wait for an event loop. Sending them here
    // destroys the closed windows while the session they show is still alive.
    ~WindowTest() override {
        windows_.closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // The session holds the visible state and update() brings the windows in line with it, so the
    // order matters.
    void show() {
        session_->setVisible(true);
        windows_.update();
    }

    std::shared_ptr<excelserver::Session> session_;
    UnsavedChoice answer_ = UnsavedChoice::Cancel;
    std::vector<std::string> asked_;
    WindowSet windows_;
    std::filesystem::path folder_;
};

TEST_F(WindowTest, AVisibleExcelShowsOneWindowPerWorkbookWithItsSheetsAsTabs) {
    // Three sheets in one workbook and one in the other let the tab counts tell the two windows
    // apart.
    session_->addWorkbook(3);
    session_->setSheetsInNewWorkbook(1);
    session_->addWorkbook(1);
    windows_.update();
    EXPECT_TRUE(windows_.workbookWindows().empty()) << "no window while Excel is invisible";

    show();
    ASSERT_EQ(windows_.workbookWindows().size(), 2u);
    // The reference is used again after later updates, so update() has to change an existing
    // window in place and not build a new one for the same workbook.
    const WorkbookWindow& first = *windows_.windowOf(*session_->workbooks()[0]);
    ASSERT_EQ(first.tabs()->count(), 3);
    EXPECT_EQ(first.tabs()->tabText(2), "Sheet3");
    EXPECT_TRUE(first.windowTitle().startsWith("Book1"));
    EXPECT_EQ(windows_.windowOf(*session_->workbooks()[1])->tabs()->count(), 1);
    EXPECT_EQ(windows_.emptyWindow(), nullptr);

    session_->workbooks()[0]->sheet(1)->setName(u"Renamed");
    session_->activate(*session_->workbooks()[0]->sheet(1));
    windows_.update();
    EXPECT_EQ(first.tabs()->tabText(1), "Renamed");
    EXPECT_EQ(first.tabs()->currentIndex(), 1) << "the active sheet's tab in front";

    session_->closeWorkbook(*session_->workbooks()[1]);
    // There is no update() before this check: closing a workbook through the session takes its
    // window away at once. The window without a workbook is checked only after the next update().
    EXPECT_EQ(windows_.workbookWindows().size(), 1u);
    session_->closeWorkbook(*session_->workbooks()[0]);
    windows_.update();
    EXPECT_TRUE(windows_.workbookWindows().empty());
    EXPECT_NE(windows_.emptyWindow(), nullptr) << "a visible Excel without workbooks keeps a window";

    session_->setVisible(false);
    windows_.update();
    EXPECT_EQ(windows_.emptyWindow(), nullptr);
    EXPECT_TRUE(asked_.empty()) << "closing through the model never asks";
}

TEST_F(WindowTest, TheGridShowsValuesColumnWidthsAndVerticalAlignment) {
    // Fitting columns needs a text measure, so this test builds an application with the grid's own
    // and uses its session in place of the fixture's.
    auto application = com::makeObject<excelserver::ApplicationObject>(excelprogram::gridTextWidth());
    auto session = application->session();
    WindowSet windows(session, [](QWidget*, const QString&) { return UnsavedChoice::Cancel; });
    auto workbook = session->addWorkbook(1);
    excelserver::Worksheet& sheet = *workbook->sheet(0);
    // The sheet counts rows and columns from 1 and the model from 0, so the number put at {2, 2}
    // is read below at index(1, 1).
    sheet.setValue({1, 1}, CellValue::text(u"XX___1___XX"));
    sheet.setValue({2, 2}, CellValue::number(2.5));
    sheet.setValue({3, 2}, CellValue::boolean(true));
    sheet.setVerticalAlignment(excelserver::CellArea::wholeSheet(), constants::xlCenter);
    sheet.autoFitColumns(excelserver::CellArea::wholeSheet(), session->measure());
    session->setVisible(true);
    windows.update();

    ASSERT_EQ(windows.workbookWindows().size(), 1u);
    const excelprogram::SheetView& view = *windows.workbookWindows()[0]->sheetViews()[0];
    const excelprogram::SheetModel& model = view.sheetModel();
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), "XX___1___XX");
    EXPECT_EQ(model.data(model.index(1, 1), Qt::DisplayRole).toString(), "2.5");
    EXPECT_EQ(model.data(model.index(2, 1), Qt::DisplayRole).toString(), "TRUE");
    // A cell that was never set gives an invalid QVariant, not an empty string.
    EXPECT_FALSE(model.data(model.index(4, 4), Qt::DisplayRole).isValid());
    // Row 60001 holds no value, so the alignment must come from the setting for the whole sheet
    // and not from cells that were filled.
    const auto alignment = Qt::Alignment(model.data(model.index(60000, 200), Qt::TextAlignmentRole).toInt());
    EXPECT_TRUE(alignment & Qt::AlignVCenter) << "every cell of the sheet";
    // One role carries both directions: the vertical part comes from the format set above, while
    // the number goes to the right without any format asking for it.
    EXPECT_TRUE(Qt::Alignment(model.data(model.index(1, 1), Qt::TextAlignmentRole).toInt()) & Qt::AlignRight);

    // The text fits its fitted column, measured in the grid's font.
    const QFontMetrics metrics(excelprogram::gridFont());
    EXPECT_GE(view.columnWidth(0), metrics.horizontalAdvance("XX___1___XX"));
    // Column C is empty, so fitting leaves it narrower than column A with its long text.
    EXPECT_GT(view.columnWidth(0), view.columnWidth(2));
    // columnWidth takes Qt's column 0 and columnPixelWidth takes the sheet's column 1; both mean
    // column A.
    EXPECT_EQ(view.columnWidth(0), view.columnPixelWidth(1));
    // Sections count from 0: 25 is Z, 26 is AA and 27 is AB.
    EXPECT_EQ(model.headerData(27, Qt::Horizontal, Qt::DisplayRole).toString(), "AB");

    // A cell set by a client shows at once.
    sheet.setValue({4, 1}, CellValue::text(u"new"));
    // No update() follows, so the model has to give the new text after this notification alone.
    session->notifyCellsChanged(sheet, excelserver::CellArea::cell({4, 1}));
    EXPECT_EQ(model.data(model.index(3, 0), Qt::DisplayRole).toString(), "new");
    // These windows are local to the test, so the fixture's destructor does not close them.
    windows.closeAll();
}

TEST_F(WindowTest, APersonTypingIntoACellChangesTheWorkbook) {
    auto workbook = session_->addWorkbook(1);
    show();
    excelprogram::SheetModel& model = windows_.workbookWindows()[0]->sheetViews()[0]->sheetModel();
    // A new workbook counts as saved, which makes the later false the result of the typing alone.
    ASSERT_TRUE(workbook->saved());

    EXPECT_TRUE(model.setData(model.index(1, 2), QStringLiteral("12.5"), Qt::EditRole));
    // Model index (1, 2) is row 2, column 3 of the sheet, cell C2.
    EXPECT_EQ(workbook->sheet(0)->value({2, 3}), CellValue::number(12.5));
    EXPECT_FALSE(workbook->saved());
    // Clearing the entry empties the cell; it does not leave a text of length zero behind.
    model.setData(model.index(1, 2), QString(), Qt::EditRole);
    EXPECT_TRUE(workbook->sheet(0)->value({2, 3}).isEmpty());
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
}

TEST(CellEntry, WhatAPersonTypesBecomesTheValueASpreadsheetReads) {
    struct Case {
        const char* entry;
        CellValue value;
    };
    // An entry becomes a number only as a whole, so "12 apples" stays text, and so does "nan",
    // which common number parsers would accept. Booleans and error names are read in either case,
    // and blanks alone leave the cell empty.
    const Case cases[] = {
        {"", CellValue()},
        {"   ", CellValue()},
        {"42", CellValue::number(42)},
        {"-2.5", CellValue::number(-2.5)},
        {"1e20", CellValue::number(1e20)},
        {"true", CellValue::boolean(true)},
        {"FALSE", CellValue::boolean(false)},
        {"#N/A", CellValue::error(excelserver::CellError::NotAvailable)},
        {"#div/0!", CellValue::error(excelserver::CellError::DivisionByZero)},
        {"12 apples", CellValue::text(u"12 apples")},
        {"nan", CellValue::text(u"nan")},
        {"XX___1___XX", CellValue::text(u"XX___1___XX")},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.entry);
        EXPECT_EQ(excelprogram::valueOfEntry(QString::fromUtf8(entry.entry)), entry.value);
        if (!entry.value.isEmpty()) {
            // The round trip compares values, not spelling: the editor may write 1e20 or true in
            // another form as long as it reads back as the same value.
            EXPECT_EQ(excelprogram::valueOfEntry(excelprogram::entryOfValue(entry.value)), entry.value)
                << "the editor's text reads back as the same value";
        }
    }
}

// One way of closing the last window: what the person would answer, whether the question should
// come up at all, and whether Excel should then quit.
struct CloseCase {
    const char* label;
    bool changed;
    UnsavedChoice answer;
    bool asked;
    bool quits;
};

TEST_F(WindowTest, ClosingTheLastWindowAsksAboutChangesAndEndsExcelUnlessCancelled) {
    const CloseCase cases[] = {
        {"no changes", false, UnsavedChoice::Cancel, false, true},
        {"changes, cancelled", true, UnsavedChoice::Cancel, true, false},
        {"changes, discarded", true, UnsavedChoice::Discard, true, true},
    };
    for (const auto& close : cases) {
        SCOPED_TRACE(close.label);
        // The cancelled case leaves its workbook open, so each round first clears the session.
        // Closing through the session asks nothing, and asked_ is emptied afterwards all the same.
        while (!session_->workbooks().empty())
            session_->closeWorkbook(*session_->workbooks().back());
        asked_.clear();
        answer_ = close.answer;
        auto workbook = session_->addWorkbook(1);
        if (close.changed)
            workbook->sheet(0)->setValue({1, 1}, CellValue::number(1));
        show();
        // A new spy for each round starts its count at zero, so a quit from an earlier case cannot
        // count for this one.
        QSignalSpy quit(&windows_, &WindowSet::personQuit);

        windows_.windowOf(*workbook)->close();
        // Waiting stops at the first sign, a question or a quit. In the discarded case the quit is
        // then checked without a further wait, so it has to follow directly from the answer.
        testsupport::waitRunningEvents([&] { return !asked_.empty() || quit.count() > 0; }, 2000);

        EXPECT_EQ(!asked_.empty(), close.asked);
        if (close.asked) {
            ASSERT_EQ(asked_.size(), 1u);
            EXPECT_EQ(asked_[0], com::utf8(workbook->name()));
        }
        EXPECT_EQ(quit.count() > 0, close.quits);
        if (!close.quits) {
            EXPECT_EQ(windows_.workbookWindows().size(), 1u) << "the window stays";
        }
    }
}

TEST_F(WindowTest, ClosingOneOfSeveralWindowsClosesThatWorkbookAloneAfterAsking) {
    auto first = session_->addWorkbook(1);
    auto second = session_->addWorkbook(1);
    // Only the second workbook is changed. A question about the first would show up as another
    // name in asked_.
    second->sheet(0)->setValue({1, 1}, CellValue::text(u"kept?"));
    answer_ = UnsavedChoice::Discard;
    show();
    QSignalSpy quit(&windows_, &WindowSet::personQuit);

    windows_.windowOf(*second)->close();
    testsupport::waitRunningEvents([&] { return session_->workbooks().size() == 1; }, 2000);

    EXPECT_EQ(asked_, std::vector<std::string>{"Book2"});
    ASSERT_EQ(session_->workbooks().size(), 1u);
    EXPECT_EQ(session_->workbooks()[0], first);
    EXPECT_EQ(windows_.workbookWindows().size(), 1u);
    // One window is still open, so closing the other must not be taken for the person leaving
    // Excel.
    EXPECT_EQ(quit.count(), 0);
}

TEST_F(WindowTest, SavingOnCloseWritesTheWorkbookBackToItsFile) {
    // A separate workbook writes the file first, so that the one opened from it in the session has
    // a file to be saved back to.
    excelserver::Workbook made(u"saved.xls", u"saved.xls");
    made.addSheet(u"Data").setValue({1, 1}, CellValue::text(u"before"));
    const std::filesystem::path file = folder_ / "saved.xls";
    excelprogram::saveWorkbook(made, file);
    auto workbook = session_->openWorkbook(file, false);
    workbook->sheet(0)->setValue({2, 2}, CellValue::number(2.5));
    answer_ = UnsavedChoice::Save;
    show();
    QSignalSpy quit(&windows_, &WindowSet::personQuit);

    windows_.windowOf(*workbook)->close();
    // The file is read right after this signal, so the save has to be finished before personQuit
    // is emitted.
    ASSERT_TRUE(testsupport::waitRunningEvents([&] { return quit.count() > 0; }, 2000));

    EXPECT_EQ(asked_, std::vector<std::string>{"saved.xls"});
    // Reading the file anew checks what reached the disk: the old cell must still be there beside
    // the new one.
    auto reread = excelserver::readWorkbookFile(file);
    EXPECT_EQ(reread->sheet(0)->value({1, 1}), CellValue::text(u"before"));
    EXPECT_EQ(reread->sheet(0)->value({2, 2}), CellValue::number(2.5));
    EXPECT_TRUE(workbook->saved());
}

// A workbook saved under a file's name for the first time becomes that
// file: its name, full name and window title follow, and opening the file
// again finds it rather than reading it twice.
TEST_F(WindowTest, AWorkbookSavedForTheFirstTimeTakesTheNameOfItsFile) {
    auto workbook = session_->addWorkbook(1);
    workbook->sheet(0)->setValue({1, 1}, CellValue::number(4));
    const std::filesystem::path file = folder_ / "first.xls";
    show();
    ASSERT_NE(windows_.windowOf(*workbook), nullptr);

    // The save itself renames the workbook object; update() is needed only to carry the new name
    // into the window title.
    excelprogram::saveWorkbook(*workbook, file);
    windows_.update();

    EXPECT_EQ(workbook->name(), u"first.xls");
    EXPECT_EQ(workbook->fullName(), com::utf16(file.string()));
    EXPECT_TRUE(workbook->saved());
    // "[*]" is Qt's placeholder for the mark of unsaved changes. windowTitle() returns it as it
    // stands, whether or not the mark is shown.
    EXPECT_EQ(windows_.windowOf(*workbook)->windowTitle().toStdString(),
              "first.xls[*] - " + excelprogram::programName().toStdString());
    // The same pointer must come back: a second copy of the file in the session would split later
    // edits between two workbooks.
    EXPECT_EQ(session_->openWorkbook(file, false), workbook);
    EXPECT_EQ(excelserver::readWorkbookFile(file)->sheet(0)->value({1, 1}), CellValue::number(4));
}

// Excel's saves keep the rule Word's keep: no link another user planted in
// a shared folder is followed, one's own link is written through, and a
// full disk says so and leaves the old file whole.
TEST_F(WindowTest, SavesFollowNoPlantedLinkAndSayWhenTheDiskIsFull) {
    excelserver::Workbook workbook(u"Book1", u"Book1");
    workbook.addSheet(u"Data").setValue({1, 1}, CellValue::text(u"saved"));
    // Turns a save into its error text, with an empty string for success, so refusals and
    // successes can be compared in the same way.
    auto failureOfSaving = [&](const std::filesystem::path& file) -> std::string {
        try {
            excelprogram::saveWorkbook(workbook, file);
        } catch (const std::exception& error) {
            return error.what();
        }
        return {};
    };

    filehazards::OtherUser other;
    // Planting a link takes a second user. Where none can be had, only this half is left out, with
    // a printed note, and the disk check below still runs.
    if (other.made()) {
        const std::filesystem::path shared = filehazards::makeSharedFolder(folder_ / "shared");
        const std::filesystem::path victim = folder_ / "victim.xls";
        std::filesystem::copy_file(std::filesystem::path(QUENLOW_SAMPLES) / "xl.xls", victim);
        // The sample differs from the small workbook being saved, so a write through the link
        // would be expected to show as a changed size.
        const auto before = std::filesystem::file_size(victim);
        filehazards::makeLinkOf(other.uid, other.gid, shared / "planted.xls", victim);
        const std::string refused = failureOfSaving(shared / "planted.xls");
        EXPECT_NE(refused.find("is a link that another user"), std::string::npos) << refused;
        EXPECT_EQ(std::filesystem::file_size(victim), before) << "the victim's file was written";

        // The folder and target are the same as before and only the link's owner differs, so the
        // owner is what must decide between refusing and writing.
        std::filesystem::create_symlink(victim, shared / "own.xls");
        EXPECT_EQ(failureOfSaving(shared / "own.xls"), "");
        // Still a link after the save: the data went through to its target, and no new file took
        // the link's place.
        EXPECT_TRUE(std::filesystem::is_symlink(shared / "own.xls"));
        EXPECT_EQ(excelserver::readWorkbookFile(victim)->sheet(0)->value({1, 1}), CellValue::text(u"saved"));
    } else {
        std::cout << "[ SKIPPED  ] the planted link: " << other.whyNot << "\n";
    }

    const std::filesystem::path disk = folder_ / "disk";
    filehazards::SmallDisk small(disk, 16 * 1024);
    // Skipping returns from the test here, but the link checks above have already run and their
    // failures still count.
    if (!small.mounted())
        GTEST_SKIP() << small.whyNot;
    // Each text has at least 30 characters, so 2000 rows come to 60000 or more, well over the
    // 16384 bytes of the disk. The row number makes every text different, so storing equal texts
    // once would not shrink the file.
    for (int row = 1; row <= 2000; ++row)
        workbook.sheet(0)->setValue(
            {row, 2}, CellValue::text(u"a text to fill the disk with " + com::utf16(std::to_string(row))));
    const std::string full = failureOfSaving(disk / "full.xls");
    EXPECT_EQ(full, "Cannot save '" + (disk / "full.xls").string() + "': No space left on device");
    // The folder must be wholly empty, which also rules out a temporary file left beside the
    // target.
    EXPECT_TRUE(std::filesystem::is_empty(disk)) << "a partial file was left";
}

TEST(ServerClasses, TheApplicationClassHandsOutItsOneApplicationObjectOnce) {
    auto application = com::makeObject<excelserver::ApplicationObject>();
    auto factory = excelprogram::applicationClassFactory(*application);
    com::ComPtr<com::IDispatch> first, second;
    EXPECT_EQ(factory->CreateInstance(nullptr, com::IDispatch::iid, first.putVoid()), com::S_OK);
    // Comparing addresses shows that the factory hands out the very object it was given. The cast
    // selects the same interface base on both sides.
    EXPECT_EQ(first.get(), static_cast<com::IDispatch*>(application.get()));
    EXPECT_EQ(factory->CreateInstance(nullptr, com::IDispatch::iid, second.putVoid()),
              com::CO_E_SERVER_STOPPING)
        << "a second Excel is a second process";
    // A refused request must leave the caller's pointer null, so nothing is there to be released.
    EXPECT_FALSE(second);
}

TEST(ExcelProgramStartedByAPerson, ShowsANewWorkbookAndIsThePersons) {
    char pattern[] = "/tmp/quenlow-excel-person-XXXXXX";
    const std::filesystem::path folder = ::mkdtemp(pattern);
    // The runtime folder is open to its owner alone, as is required of XDG_RUNTIME_DIR. The
    // variable is set before the program is made, so that the test does not use the real session's
    // folder.
    std::filesystem::create_directory(folder / "runtime");
    std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);
    {
        // With no file among the arguments the program opens a new workbook. The name is a local
        // array because argv needs writable characters.
        char name[] = "quenlow-excel";
        char* argv[] = {name, nullptr};
        excelprogram::ExcelProgram program(1, argv,
                                           [](QWidget*, const QString&) { return UnsavedChoice::Discard; });
        EXPECT_TRUE(program.session().visible());
        EXPECT_TRUE(program.session().userControl());
        ASSERT_EQ(program.session().workbooks().size(), 1u);
        EXPECT_EQ(program.windows().workbookWindows().size(), 1u);

        // The spy must be connected before the window closes, or an early signal would be lost.
        // The inner scope ends the program before its folder is removed.
        QSignalSpy ended(&program, &excelprogram::ExcelProgram::ended);
        program.windows().workbookWindows()[0]->close();
        EXPECT_TRUE(testsupport::waitRunningEvents([&] { return ended.count() > 0; }, 2000))
            << "closing its last window ends it";
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// Finds the message box on screen, or null when there is none. Hidden boxes are passed over, since
// one that has been answered may still exist for a while.
QMessageBox* openQuestion() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    return nullptr;
}

// A client's Quit to an Excel holding a person's unsaved changes is
// answered at once; then the person is asked, as closing the window asks,
// and the answer decides what the file keeps and whether Excel ends.
TEST(ExcelProgramStartedByAPerson, QuitAsksAboutThePersonsUnsavedChangesOnceItHasAnswered) {
    // kept is the value in cell B2 of the file at the end: 1 is what the file starts with and 999
    // is the edit, so 999 may appear only after Save.
    struct Case {
        const char* label;
        QMessageBox::StandardButton answer;
        bool ends;
        double kept;
    };
    const Case cases[] = {
        {"saved", QMessageBox::Save, true, 999},
        {"discarded", QMessageBox::Discard, true, 1},
        {"cancelled", QMessageBox::Cancel, false, 1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.label);
        char pattern[] = "/tmp/quenlow-excel-quit-XXXXXX";
        const std::filesystem::path folder = ::mkdtemp(pattern);
        std::filesystem::create_directory(folder / "runtime");
        std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);
        const std::filesystem::path file = folder / "book.xls";
        {
            excelserver::Workbook made(u"book.xls", u"book.xls");
            made.addSheet(u"Sheet1").setValue({2, 2}, CellValue::number(1));
            excelprogram::saveWorkbook(made, file);
        }
        {
            char name[] = "quenlow-excel";
            std::string path = file.string();
            char* argv[] = {name, path.data(), nullptr};
            // No callback is passed here, unlike in the test above, so the program asks with its
            // own message box, which openQuestion() can find.
            excelprogram::ExcelProgram program(2, argv);
            QSignalSpy ended(&program, &excelprogram::ExcelProgram::ended);
            // Makes the unsaved change in memory; the file keeps its 1 until a save.
            program.session().activeSheet()->setValue({2, 2}, CellValue::number(999));

            // The box runs an event loop of its own: the person answers it
            // from there.
            QString asked;
            QTimer person;
            QObject::connect(&person, &QTimer::timeout, [&] {
                // The timer goes on firing every 10 ms, and the check on asked makes it answer
                // just once. The text is read before the click, because the click closes the box.
                if (QMessageBox* question = openQuestion(); question && asked.isEmpty()) {
                    asked = question->text();
                    question->button(row.answer)->click();
                }
            });
            person.start(10);

            com::ComPtr<com::IDispatch> excel(&program.application());
            com::DispParams none;
            com::Variant result;
            // The call is made directly, with no event loop running around it. Had Invoke opened
            // the box itself, the timer would have fired inside the box's loop and asked would
            // already be filled.
            EXPECT_EQ(excel->Invoke(com::memberId(typelib::excel::application, "Quit"), com::IID_NULL, 0,
                                    com::DISPATCH_METHOD, none, &result, nullptr, nullptr),
                      com::S_OK);
            EXPECT_TRUE(asked.isEmpty()) << "asked before answering the client";
            EXPECT_EQ(ended.count(), 0);

            ASSERT_TRUE(testsupport::waitRunningEvents([&] { return !asked.isEmpty(); }, 5000))
                << "Quit ended Excel without asking";
            EXPECT_TRUE(asked.contains("book.xls")) << asked.toStdString();
            // An expected end returns as soon as it comes, within 5 seconds. For Cancel the full
            // 300 ms pass, to see that no end follows.
            EXPECT_EQ(
                testsupport::waitRunningEvents([&] { return ended.count() > 0; }, row.ends ? 5000 : 300),
                row.ends);
            if (!row.ends) {
                EXPECT_EQ(program.session().workbooks().size(), 1u);
                EXPECT_EQ(program.windows().workbookWindows().size(), 1u) << "Excel went on, shown";
            }
        }
        // The program has been destroyed by now, so its shutdown is covered too: after Cancel or
        // Discard it must not have written the 999.
        EXPECT_EQ(excelserver::readWorkbookFile(file)->sheet(0)->value({2, 2}), CellValue::number(row.kept));
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

} // namespace
} // namespace excelprogramtest

namespace excelprogramtest {
namespace {

// A workbook from another program's file: its formats in the grid, the
// formula bar on the active cell, Enter and Tab moving on, the title
// marking the change, and Save and SaveAs through automation writing it.
TEST_F(WindowTest, AFileShowsInItsFormatsWithAFormulaBarAndSavesThroughAutomation) {
    // The test saves into the file it opens, so it works on a copy and leaves the shared fixture
    // unchanged.
    const std::filesystem::path copy = folder_ / "calc.xls";
    std::filesystem::copy_file(QUENLOW_EXCEL_FIXTURES "/calc_formats.xls", copy);
    auto workbook = session_->openWorkbook(copy, false);
    show();
    WorkbookWindow& window = *windows_.windowOf(*workbook);
    excelprogram::SheetView& view = *window.sheetViews()[0];
    const excelprogram::SheetModel& model = view.sheetModel();
    EXPECT_EQ(model.data(model.index(1, 1), Qt::DisplayRole).toString(), "2024-02-29");
    EXPECT_EQ(model.data(model.index(2, 1), Qt::DisplayRole).toString(), "12.5%");
    // The callback says which texts fit. With room for 6 characters, 3.14159265358979 is rounded
    // to "3.1416", which is exactly 6 long.
    EXPECT_EQ(model.shownText({1, 2}, [](std::u16string_view text) { return text.size() <= 6; }), "3.1416");
    EXPECT_EQ(window.windowTitle(), "calc.xls[*] - Excel");
    EXPECT_FALSE(window.isWindowModified());

    // Selecting a cell in the grid is enough to fill the formula bar. Index (0, 1) is B1, and the
    // bar shows its value with all 15 digits, not a version shortened to the column.
    view.setCurrentIndex(model.index(0, 1));
    excelprogram::FormulaBar& bar = *window.formulaBar();
    EXPECT_EQ(bar.referenceBox()->text(), "B1");
    EXPECT_EQ(bar.valueEdit()->text(), "3.14159265358979");

    bar.valueEdit()->setText("7");
    // Return in the bar does two things: it puts 7 into B1 and moves the active cell from B1 to
    // B2.
    QTest::keyClick(bar.valueEdit(), Qt::Key_Return);
    EXPECT_EQ(workbook->sheet(0)->value({1, 2}), CellValue::number(7));
    EXPECT_EQ(bar.referenceBox()->text(), "B2") << "Enter moves down";
    EXPECT_TRUE(window.isWindowModified());
    // From here the keys go to the grid, not the bar: Tab moves B2 to C2, then Return moves C2 to
    // C3, and the bar follows each time.
    QTest::keyClick(&view, Qt::Key_Tab);
    EXPECT_EQ(bar.referenceBox()->text(), "C2") << "Tab moves right";
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(bar.referenceBox()->text(), "C3");

    // The automation object wraps the workbook already on show, so its Save acts on the edit made
    // through the formula bar and clears the mark in this same window.
    auto workbookObject = excelserver::makeWorkbookObject(session_, workbook);
    com::Variant object{com::ComPtr<com::IDispatch>(workbookObject)};
    excelservertest::method(object, typelib::excel::workbook, "Save");
    windows_.update();
    EXPECT_FALSE(window.isWindowModified());
    const auto reread = excelserver::readWorkbookFile(copy);
    EXPECT_EQ(reread->sheet(0)->value({1, 2}), CellValue::number(7));
    // B2 was not edited, so its date format must come back from the file unchanged. Each doubled
    // backslash is one in the format, where it makes the dash a literal character.
    EXPECT_EQ(reread->numberFormat(reread->sheet(0)->format({2, 2})), u"yyyy\\-mm\\-dd");
    EXPECT_NE(reread->sheet(0)->keptFormula({7, 2}), nullptr) << "the other formulas stay";

    // The name is given without an extension; the save adds ".xls", and the workbook takes the
    // full new name.
    excelservertest::method(object, typelib::excel::workbook, "SaveAs",
                            {com::Variant(com::utf16((folder_ / "other").string()))});
    EXPECT_TRUE(std::filesystem::exists(folder_ / "other.xls"));
    EXPECT_EQ(workbook->name(), u"other.xls");
}

} // namespace
} // namespace excelprogramtest
