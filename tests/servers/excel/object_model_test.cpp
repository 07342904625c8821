/*
 * Drives the in-process Excel through its dispatch interfaces as an automation client would, and
 * checks the values, errors and events that come back. Tests usually make a fresh application,
 * open a fixture or add a workbook, then walk from the application to workbooks, sheets and ranges
 * by member name. Calls on the application's own Cells, Range and Columns go to the active sheet,
 * so the order in which workbooks and sheets are opened and activated decides what many checks
 * see. Failures are caught as exceptions and compared by message, except where a test calls Invoke
 * itself to see the raw result codes.
 */
#include "excel_test_support.h"
#include "file_hazards.h"
#include "fixtures.h"
#include "platform/com/text.h"
#include "servers/excel/objects.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace excelservertest;
using namespace typelib::excel::constants;

// Passes the path alone and leaves out the optional arguments of Open. A refused file surfaces as
// an exception, which callers catch with failureOf. A successful open also makes the workbook the
// active one.
com::Variant openFixture(const com::Variant& excel, const std::string& path) {
    return method(get(excel, xl::application, "Workbooks"), xl::workbooks, "Open",
                  {com::Variant(com::utf16(path))});
}

// The index counts from 1, and the sheet found this way need not be the active one.
com::Variant sheetOf(const com::Variant& workbook, int index) {
    return get(get(workbook, xl::workbook, "Worksheets"), xl::sheets, "Item", {index});
}

// The last cell as "From Excel" finds it: SpecialCells on all cells of the
// sheet, Activate, then the active cell's row and column.
std::pair<int, int> lastCellThroughActiveCell(const com::Variant& excel, const com::Variant& sheet) {
    // The optional second argument is passed explicitly as missing here, while other tests leave
    // it out; both forms have to work.
    com::Variant last = method(get(sheet, xl::worksheet, "Cells"), xl::range, "SpecialCells",
                               {xlCellTypeLastCell, com::Variant::missing()});
    // This throws unless the sheet is the active one of the active workbook, so the caller
    // activates the sheet first.
    method(last, xl::range, "Activate");
    com::Variant row = get(get(excel, xl::application, "ActiveCell"), xl::range, "Row");
    com::Variant column = get(get(excel, xl::application, "ActiveCell"), xl::range, "Column");
    // The types are checked on their own because i4() below reads both values as 32-bit integers;
    // a double with the same number would not do.
    EXPECT_EQ(row.type(), com::VarType::I4);
    EXPECT_EQ(column.type(), com::VarType::I4);
    return {row.i4(), column.i4()};
}

// A named pipe, a device or a folder would hold Excel for good or until
// memory ran out: Workbooks.Open refuses each at once and says what it is.
TEST(ExcelObjectModel, OpenRefusesWhatIsNoFileAtOnceAndSaysWhatItIs) {
    // mkdtemp writes the unique name over the X characters, so the pattern has to be a writable
    // array and not a string literal.
    char pattern[] = "/tmp/quenlow-excel-no-file-XXXXXX";
    const std::filesystem::path folder = ::mkdtemp(pattern);
    const std::filesystem::path pipe = folder / "pipe.xls";
    // Without the pipe the cases below mean nothing, so a failure here ends the test.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        std::string path;
        const char* reason;
    };
    // Opening a pipe for reading waits until somebody opens it for writing, and reading /dev/zero
    // never reaches an end. The expected reasons tell these kinds apart instead of giving one
    // general refusal.
    const Case cases[] = {
        {pipe.string(), "it is a named pipe (FIFO), not a file"},
        {"/dev/zero", "it is a device, not a file"},
        {folder.string(), "it is a folder, not a file"},
    };
    // One application serves the three cases, so the count of workbooks at the end speaks for all
    // of them.
    auto application = newExcel();
    const com::Variant excel = asValue(application);
    for (const Case& row : cases) {
        SCOPED_TRACE(row.path);
        std::string failure;
        // Open runs under a limit of ten seconds, with a way to release a reader stuck on the pipe
        // handed along, so that a regression shows as a failed check and not as a hung test run.
        // The message is written to a variable outside the lambda, where the checks below can read
        // it.
        const bool inTime = filehazards::endsWithin(
            std::chrono::seconds(10), [&] { failure = failureOf([&] { openFixture(excel, row.path); }); },
            [&] { filehazards::releaseReaderOf(pipe); });
        EXPECT_TRUE(inTime) << "Open waited on it";
        // The whole message is compared, for example: Cannot open '/dev/zero': it is a device, not
        // a file.
        EXPECT_EQ(failure, "Cannot open '" + row.path + "': " + row.reason);
    }
    // A refused path must leave no workbook behind in the collection.
    EXPECT_EQ(get(get(excel, xl::application, "Workbooks"), xl::workbooks, "Count"), com::Variant(0));
    std::filesystem::remove_all(folder);
}

// Follows a client's route to the used area: find the last cell, activate it, read its position,
// then fetch the values from A1 up to it.
TEST(ExcelObjectModel, LastCellOfEachShapeOfUsedArea) {
    struct Case {
        const char* sheet;
        int index;
        std::pair<int, int> last;
    };
    // The pairs hold the row before the column, so D3 is {3, 4}. An empty sheet answers A1, just
    // like a sheet with data only in A1, so the last cell alone cannot tell the two apart.
    const Case cases[] = {
        {"data ending at D3", 1, {3, 4}},  {"a single row A1:D1", 2, {1, 4}},
        {"data only in B3:C4", 3, {4, 3}}, {"only A1", 4, {1, 1}},
        {"an empty sheet", 5, {1, 1}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.sheet);
        // A new application for each row keeps the active sheet and cell of one case out of the
        // next.
        auto application = newExcel();
        com::Variant excel = asValue(application);
        com::Variant workbook = openFixture(excel, fixture("last_cells.xls"));
        com::Variant sheet = sheetOf(workbook, row.index);
        // Needed before the last cell can be activated, and also because Cells and Range are asked
        // of the application below, which looks at the active sheet.
        method(sheet, xl::worksheet, "Activate");
        EXPECT_EQ(lastCellThroughActiveCell(excel, sheet), row.last);
        // The area from A1 to the last cell is what Value2 hands out.
        com::Variant corner =
            get(get(excel, xl::application, "Cells"), xl::range, "Item", {row.last.first, row.last.second});
        // Range takes its two corners in different forms here, an address as text and a cell as an
        // object.
        com::Variant values =
            get(get(excel, xl::application, "Range", {com::Variant(u"A1"), corner}), xl::range, "Value2");
        // A range of one cell hands out the bare value; a larger one hands out an array with two
        // dimensions.
        if (row.last == std::pair{1, 1}) {
            EXPECT_FALSE(values.isArray());
        } else {
            ASSERT_TRUE(values.isArray());
            // Each bound is a lower limit and a count, rows first. For data ending at D3 they are
            // {1, 3} and {1, 4}.
            EXPECT_EQ(values.array().bounds(),
                      (std::vector<com::ArrayBound>{{1, static_cast<std::uint32_t>(row.last.first)},
                                                    {1, static_cast<std::uint32_t>(row.last.second)}}));
        }
    }
}

// Range.Activate requires the cell's sheet to be the active sheet and its workbook to be the
// active workbook; the two halves of the test break these conditions in turn.
TEST(ExcelObjectModel, ActivateFailsOnASheetThatIsNotActive) {
    auto application = newExcel();
    com::Variant excel = asValue(application);
    com::Variant workbook = openFixture(excel, fixture("last_cells.xls"));
    com::Variant second = sheetOf(workbook, 2);
    // Finding the last cell works on a sheet that is not active; just the activation is refused.
    com::Variant last =
        method(get(second, xl::worksheet, "Cells"), xl::range, "SpecialCells", {xlCellTypeLastCell});
    std::string failure = failureOf([&] { method(last, xl::range, "Activate"); });
    // The message names the cell, the sheet and the workbook, so a client's user can see which
    // activation went wrong.
    EXPECT_NE(failure.find("Range.Activate cannot activate $D$1 on sheet 'RowA1D1' of 'last_cells.xls'"),
              std::string::npos)
        << failure;
    EXPECT_NE(failure.find("active sheet of the active workbook"), std::string::npos) << failure;
    // The active cell stays where it was, on the active sheet.
    EXPECT_EQ(get(get(excel, xl::application, "ActiveCell"), xl::range, "Address").string(), u"$A$1");

    // A later workbook becomes the active one: the first one's sheet fails too.
    method(get(excel, xl::application, "Workbooks"), xl::workbooks, "Add");
    // The added workbook is now the active one, so a cell of this workbook's first sheet is
    // refused whichever sheet is active within it.
    com::Variant first = sheetOf(workbook, 1);
    com::Variant cell = get(get(first, xl::worksheet, "Cells"), xl::range, "Item", {1, 1});
    EXPECT_NE(failureOf([&] { method(cell, xl::range, "Activate"); }).find("cannot activate"),
              std::string::npos);
}

TEST(ExcelObjectModel, SpecialCellsKnowsOnlyTheLastCell) {
    auto application = newExcel();
    com::Variant excel = asValue(application);
    method(get(excel, xl::application, "Workbooks"), xl::workbooks, "Add");
    // A cell type that is not supported must raise an error that quotes it, rather than quietly
    // returning some other range.
    std::string failure =
        failureOf([&] { method(get(excel, xl::application, "Cells"), xl::range, "SpecialCells", {2}); });
    EXPECT_NE(failure.find("Range.SpecialCells supports only xlCellTypeLastCell (11), not the cell type 2"),
              std::string::npos)
        << failure;
}

// Expected content of one array element, addressed from 1 by row and column. The type stands
// beside the value so that a failure tells a wrong kind from a wrong value.
struct ElementCase {
    int row;
    int column;
    com::VarType type;
    com::Variant value;
};

// The fatal checks return from this helper alone, so the calling test goes on after a failure.
// They need a function that returns void.
void expectElements(const com::Variant& values, std::initializer_list<ElementCase> cases) {
    ASSERT_TRUE(values.isArray());
    for (const auto& element : cases) {
        SCOPED_TRACE("element [" + std::to_string(element.row) + ", " + std::to_string(element.column) + "]");
        // element() gives null for an index outside the bounds, so the pointer is checked before
        // it is read.
        const com::Variant* found = values.array().element({element.row, element.column});
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->type(), element.type);
        EXPECT_EQ(*found, element.value);
    }
}

// Builds the variant that a cell error travels as: the error's number is added to errorValueBase
// and the sum becomes the code of an Error variant. The tests use it both for values read and for
// values put in.
com::Variant errorValue(int number) {
    return com::Variant::fromError(com::hresult(errorValueBase + number));
}

TEST(ExcelObjectModel, Value2HandsOutEachKindOfCellAsItsVariantKind) {
    auto application = newExcel();
    com::Variant excel = asValue(application);
    com::Variant workbook = openFixture(excel, fixture("kinds.xls"));
    com::Variant kinds = sheetOf(workbook, 1);
    com::Variant values =
        get(get(kinds, xl::worksheet, "Range", {com::Variant(u"A1:E11")}), xl::range, "Value2");
    // A1:E11 has eleven rows and five columns, and both dimensions count from 1.
    EXPECT_EQ(values.array().bounds(), (std::vector<com::ArrayBound>{{1, 11}, {1, 5}}));
    using com::VarType;
    // Whole numbers come out as doubles too, so the cell holding 42 is R8 and not I4. Blank cells
    // are Empty whether the file has a record for them or not.
    expectElements(values, {
                               {1, 1, VarType::BStr, com::Variant(u"text")},
                               {2, 1, VarType::R8, com::Variant(42.0)},
                               {4, 1, VarType::R8, com::Variant(2.5)},
                               {6, 1, VarType::R8, com::Variant(37694.0)}, // a date, as its number
                               {7, 1, VarType::Bool, com::Variant(true)},
                               {8, 1, VarType::Bool, com::Variant(false)},
                               {9, 1, VarType::BStr, com::Variant(u"Gr\u00fc\u00dfe \u20ac")},
                               {1, 2, VarType::Error, errorValue(xlErrNull)},
                               {2, 2, VarType::Error, errorValue(xlErrDiv0)},
                               {3, 2, VarType::Error, errorValue(xlErrValue)},
                               {4, 2, VarType::Error, errorValue(xlErrRef)},
                               {5, 2, VarType::Error, errorValue(xlErrName)},
                               {6, 2, VarType::Error, errorValue(xlErrNum)},
                               {7, 2, VarType::Error, errorValue(xlErrNA)},
                               {1, 3, VarType::Empty, com::Variant()}, // a blank record
                               {2, 4, VarType::Empty, com::Variant()}, // a multiple blank
                               {11, 5, VarType::Empty, com::Variant()},
                           });
    // The indices just outside are checked at both ends: 12 lies past the eleven rows and 0 lies
    // below the lower bound of 1.
    EXPECT_EQ(values.array().element({12, 1}), nullptr);
    EXPECT_EQ(values.array().element({0, 1}), nullptr);

    // A single cell gives its value directly, with no array of one element around it.
    com::Variant single = get(get(kinds, xl::worksheet, "Range", {com::Variant(u"A4")}), xl::range, "Value2");
    EXPECT_EQ(single.type(), VarType::R8);
    EXPECT_EQ(single, com::Variant(2.5));
    // A cell far from the data can still be asked for, and reads as Empty instead of failing.
    com::Variant blank = get(get(kinds, xl::worksheet, "Cells", {20, 20}), xl::range, "Value2");
    EXPECT_TRUE(blank.isEmpty());
    // Opens a second workbook and reads formula cells, which hand out their results as numbers,
    // texts, booleans or errors, not the formulas' own text. This read goes through Value, where
    // the ones above use Value2.
    com::Variant formula = get(get(sheetOf(openFixture(excel, fixture("gnumeric_formulas.xls")), 1),
                                   xl::worksheet, "Range", {com::Variant(u"B1:B6")}),
                               xl::range, "Value");
    expectElements(formula, {{1, 1, VarType::R8, com::Variant(10.0)},
                             {2, 1, VarType::BStr, com::Variant(u"joined")},
                             {3, 1, VarType::Bool, com::Variant(true)},
                             {4, 1, VarType::Error, errorValue(xlErrDiv0)},
                             {6, 1, VarType::BStr, com::Variant(u"")}});
}

TEST(ExcelObjectModel, NamesAreFoundWithoutRegardToCaseAndPropertiesAnswerEveryKindOfCall) {
    auto application = newExcel();
    std::vector<std::u16string> names = {u"WorkBooks"};
    std::vector<com::DispId> ids(1);
    EXPECT_EQ(application->GetIDsOfNames(com::IID_NULL, names, 0, ids), com::S_OK);
    EXPECT_EQ(ids[0], xl::application.idOf("Workbooks"));
    // The first name is the member and the rest are its parameters, whose ids are their positions:
    // filename is 0 and readonly is 2. Their spelling differs from the library's in case on
    // purpose.
    names = {u"OPEN", u"filename", u"readonly"};
    ids.resize(3);
    com::Variant workbooks = get(asValue(application), xl::application, "Workbooks");
    EXPECT_EQ(dispatchOf(workbooks).GetIDsOfNames(com::IID_NULL, names, 0, ids), com::S_OK);
    EXPECT_EQ(ids, (std::vector<com::DispId>{xl::workbooks.idOf("Open"), 0, 2}));
    // An unknown member is reported through the result code, without an exception.
    names = {u"Reopen"};
    ids.resize(1);
    EXPECT_EQ(dispatchOf(workbooks).GetIDsOfNames(com::IID_NULL, names, 0, ids), com::DISP_E_UNKNOWNNAME);

    // A client may ask for a property as a method, as a property or with both flags at once, and
    // must get the same answer. The value 3 is what a new application starts with.
    for (std::uint16_t flags :
         {com::DISPATCH_METHOD, com::DISPATCH_PROPERTYGET,
          static_cast<std::uint16_t>(com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET)}) {
        SCOPED_TRACE(flags);
        com::Variant result;
        EXPECT_EQ(application->Invoke(xl::application.idOf("SheetsInNewWorkbook"), com::IID_NULL, 0, flags,
                                      {}, &result, nullptr, nullptr),
                  com::S_OK);
        EXPECT_EQ(result, com::Variant(3));
    }
    com::ExcepInfo exception;
    // ActiveCell cannot be assigned. Invoke itself reports a general exception, and the actual
    // reason stands in the scode of the exception record. The named id DISPID_PROPERTYPUT marks
    // the argument as the value to assign, as COM demands of a put.
    EXPECT_EQ(application->Invoke(xl::application.idOf("ActiveCell"), com::IID_NULL, 0,
                                  com::DISPATCH_PROPERTYPUT, {{com::Variant(1)}, {com::DISPID_PROPERTYPUT}},
                                  nullptr, &exception, nullptr),
              com::DISP_E_EXCEPTION);
    EXPECT_EQ(exception.scode, com::DISP_E_MEMBERNOTFOUND);
    // An id that does not exist also comes back as an exception, with a description that names the
    // interface and the id. The same record is used again, so this call has to overwrite what the
    // one before left there.
    EXPECT_EQ(
        application->Invoke(999, com::IID_NULL, 0, com::DISPATCH_METHOD, {}, nullptr, &exception, nullptr),
        com::DISP_E_EXCEPTION);
    EXPECT_EQ(exception.description, u"Excel._Application has no member with id 999");
}

TEST(ExcelObjectModel, ObjectsAnswerTheirInterfaces) {
    auto application = newExcel();
    com::Variant excel = asValue(application);
    com::Variant workbook = method(get(excel, xl::application, "Workbooks"), xl::workbooks, "Add");
    com::Variant sheet = sheetOf(workbook, 1);
    com::ComPtr<com::IUnknown> typed;
    // Clients may ask for the typed interface by its own id, and not just for IDispatch. Each
    // object answers for its own kind: a workbook asked for the worksheet interface refuses.
    EXPECT_EQ(dispatchOf(sheet).QueryInterface(xl::worksheet.iid, typed.putVoid()), com::S_OK);
    EXPECT_EQ(application->QueryInterface(xl::application.iid, typed.putVoid()), com::S_OK);
    EXPECT_EQ(dispatchOf(workbook).QueryInterface(xl::worksheet.iid, typed.putVoid()), com::E_NOINTERFACE);
    com::ComPtr<com::IConnectionPoint> point;
    // Connection points are looked up by the id of the event interface, and the point found must
    // report that same id.
    EXPECT_EQ(application->FindConnectionPoint(xl::applicationEvents.iid, point.put()), com::S_OK);
    com::Guid iid;
    point->GetConnectionInterface(&iid);
    EXPECT_EQ(iid, xl::applicationEvents.iid);
    // The worksheet interface is no event source of the application; the check asks for a failure
    // without fixing which one.
    EXPECT_NE(application->FindConnectionPoint(xl::worksheet.iid, point.put()), com::S_OK);
}

TEST(ExcelObjectModel, WorkbooksOpenAddAndFindTheirWorkbooks) {
    auto application = newExcel();
    com::Variant excel = asValue(application);
    com::Variant workbooks = get(excel, xl::application, "Workbooks");
    // With no workbook open, the property succeeds and gives a null object rather than raising an
    // error.
    EXPECT_TRUE(get(excel, xl::application, "ActiveWorkbook").dispatch() == nullptr);
    // Set before Add, which reads it: the new workbook has two sheets instead of the default
    // three.
    put(excel, xl::application, "SheetsInNewWorkbook", com::Variant(2));
    com::Variant book1 = method(workbooks, xl::workbooks, "Add");
    EXPECT_EQ(get(get(book1, xl::workbook, "Worksheets"), xl::sheets, "Count"), com::Variant(2));
    EXPECT_EQ(get(book1, xl::workbook, "Name"), com::Variant(u"Book1"));
    com::Variant opened = openFixture(excel, sample("xl.xls"));
    EXPECT_EQ(get(opened, xl::workbook, "FullName"), com::Variant(com::utf16(sample("xl.xls"))));
    EXPECT_EQ(get(get(excel, xl::application, "ActiveWorkbook"), xl::workbook, "Name"),
              com::Variant(u"xl.xls"));
    EXPECT_EQ(get(get(excel, xl::application, "ActiveSheet"), xl::worksheet, "Name"), com::Variant(u"Stock"));

    // Opened again: activated, not read again (a change made stays).
    put(get(excel, xl::application, "Range", {com::Variant(u"A1")}), xl::range, "Value2",
        com::Variant(u"changed"));
    // Moves the focus to Book1, so that opening the other file again has something to do. The
    // range read afterwards goes to the active sheet, and finds the changed text only if the open
    // workbook was activated and not loaded afresh.
    method(get(book1, xl::workbook, "Worksheets", {1}), xl::worksheet, "Activate");
    openFixture(excel, sample("xl.xls"));
    EXPECT_EQ(get(workbooks, xl::workbooks, "Count"), com::Variant(2));
    EXPECT_EQ(get(get(excel, xl::application, "Range", {com::Variant(u"A1")}), xl::range, "Value2"),
              com::Variant(u"changed"));

    // Workbooks are found by file name without regard to case, or by position from 1 in the order
    // they were added.
    EXPECT_EQ(get(get(workbooks, xl::workbooks, "Item", {com::Variant(u"XL.XLS")}), xl::workbook, "Name"),
              com::Variant(u"xl.xls"));
    EXPECT_EQ(get(get(workbooks, xl::workbooks, "Item", {1}), xl::workbook, "Name"), com::Variant(u"Book1"));
    EXPECT_NE(
        failureOf([&] { get(workbooks, xl::workbooks, "Item", {3}); }).find("has no workbook 3 (it has 2)"),
        std::string::npos);
    // Zero lies just below the accepted range, and a new workbook needs at least one sheet.
    EXPECT_NE(failureOf([&] {
                  put(excel, xl::application, "SheetsInNewWorkbook", com::Variant(0));
              }).find("between 1 and 255"),
              std::string::npos);

    std::string missing = fixture("no such workbook.xls");
    std::string failure = failureOf([&] { openFixture(excel, missing); });
    // The system's own reason follows the path, so the user learns that the file is missing and
    // not that it is damaged.
    EXPECT_EQ(failure, "Cannot open '" + missing + "': No such file or directory");
    // The failed open must not leave an entry behind.
    EXPECT_EQ(get(workbooks, xl::workbooks, "Count"), com::Variant(2));

    // A closed workbook's objects fail cleanly.
    com::Variant sheet = sheetOf(opened, 1);
    // The sheet was fetched before this call because its workbook can hand out nothing once
    // closed. Both variables still hold their objects, which have to report the closing instead of
    // reaching into data that is gone.
    method(opened, xl::workbook, "Close");
    EXPECT_NE(failureOf([&] { get(opened, xl::workbook, "Name"); }).find("was closed"), std::string::npos);
    EXPECT_NE(failureOf([&] { get(sheet, xl::worksheet, "Cells"); }).find("was closed"), std::string::npos);
    // Closing the active workbook passes the focus to the one that remains.
    EXPECT_EQ(get(get(excel, xl::application, "ActiveWorkbook"), xl::workbook, "Name"),
              com::Variant(u"Book1"));
}

TEST(ExcelObjectModel, ValuesGoInByCellRangeArrayAndObject) {
    auto application = newExcel();
    com::Variant excel = asValue(application);
    method(get(excel, xl::application, "Workbooks"), xl::workbooks, "Add");
    com::Variant cells = get(excel, xl::application, "Cells");
    // The value goes to C2: the indices are row and column, and are given apart from the value.
    put(excel, xl::application, "Cells", com::Variant(u"text"), {2, 3});
    // A column may also be given by its letter, so this is B3. The integer 4 is read back below as
    // the double 4.0.
    put(cells, xl::range, "Item", com::Variant(4), {3, com::Variant(u"B")});
    // The lower bounds 0 and 5 are odd on purpose: elements go to cells by their position, not by
    // their index. So {0, 5} lands in D1 and {1, 6} in E2. The currency value counts
    // ten-thousandths, so 25000 is 2.5.
    com::SafeArray array({{0, 2}, {5, 2}});
    *array.element({0, 5}) = com::Variant(1.5);
    *array.element({0, 6}) = com::Variant(true);
    *array.element({1, 5}) = errorValue(xlErrNA);
    *array.element({1, 6}) = com::Variant::fromCurrency(25000);
    // The target is one column wider than the array, to show what the cells left over receive.
    com::Variant target = get(excel, xl::application, "Range", {com::Variant(u"D1:F2")});
    put(target, xl::range, "Value", com::Variant(std::move(array)));
    // A range given as a value puts its own value.
    put(excel, xl::application, "Range", get(cells, xl::range, "Item", {2, 3}), {com::Variant(u"A5")});
    // An array of doubles fills cells with its numbers.
    put(get(excel, xl::application, "Range", {com::Variant(u"E4:F5")}), xl::range, "Value2",
        com::Variant(com::SafeArray::ofDoubles({{1, 2}, {1, 2}}, {0.25, 0.5, 0.75, 1})));

    com::Variant values =
        get(get(excel, xl::application, "Range", {com::Variant(u"A1"), com::Variant(u"F5")}), xl::range,
            "Value2");
    using com::VarType;
    // The column F cells beyond the array hold #N/A. The doubles fill E4:F5 down each column
    // before the next, so 0.25 and 0.5 go to E4 and E5, and 0.75 goes to F4.
    expectElements(values, {{2, 3, VarType::BStr, com::Variant(u"text")},
                            {3, 2, VarType::R8, com::Variant(4.0)},
                            {1, 4, VarType::R8, com::Variant(1.5)},
                            {1, 5, VarType::Bool, com::Variant(true)},
                            {2, 4, VarType::Error, errorValue(xlErrNA)},
                            {2, 5, VarType::R8, com::Variant(2.5)},
                            {1, 6, VarType::Error, errorValue(xlErrNA)}, // beyond the array
                            {5, 1, VarType::BStr, com::Variant(u"text")},
                            {5, 5, VarType::R8, com::Variant(0.5)},
                            {4, 6, VarType::R8, com::Variant(0.75)}});
    EXPECT_EQ(get(get(excel, xl::application, "ActiveSheet"), xl::worksheet, "UsedRange").dispatch() !=
                  nullptr,
              true);
    // The used area spans the outermost filled cells: A5 brings in column A and D1 brings in row
    // 1, although A1 itself is empty.
    EXPECT_EQ(get(get(get(excel, xl::application, "ActiveSheet"), xl::worksheet, "UsedRange"), xl::range,
                  "Address"),
              com::Variant(u"$A$1:$F$5"));
    // Only codes that stand for cell errors can be stored in a cell; a general failure code such
    // as E_FAIL is refused.
    EXPECT_NE(failureOf([&] {
                  put(target, xl::range, "Value2", com::Variant::fromError(com::E_FAIL));
              }).find("cannot hold the error value"),
              std::string::npos);
    // Clearing everything costs nothing per cell of the sheet.
    put(cells, xl::range, "Value", com::Variant());
    EXPECT_TRUE(get(get(cells, xl::range, "Item", {2, 3}), xl::range, "Value2").isEmpty());
    // Unlike clearing, putting a value into each cell of the sheet is turned down because of its
    // size.
    EXPECT_NE(failureOf([&] { put(cells, xl::range, "Value", com::Variant(1)); }).find("too large"),
              std::string::npos);
}

TEST(ExcelObjectModel, RangesCountAddressAndIndexByTheirShape) {
    auto application = newExcel();
    com::Variant excel = asValue(application);
    method(get(excel, xl::application, "Workbooks"), xl::workbooks, "Add");
    // B2:D5 has three columns and four rows; the expected counts and addresses below follow from
    // that.
    com::Variant area = get(excel, xl::application, "Range", {com::Variant(u"B2:D5")});
    com::Variant columns = get(area, xl::range, "Columns");
    com::Variant rows = get(area, xl::range, "Rows");
    struct Case {
        const char* label;
        com::Variant value;
        com::Variant expected;
    };
    // A single index counts along each row first: cell 5 of three columns is the second cell of
    // the second row, C3. Indices are relative to the area's corner and may leave it, so row 5 of
    // an area starting at row 2 is row 6. Columns and Rows keep the same area but count and index
    // it in whole columns or rows. Address takes flags for an absolute row and column, then the
    // style, then whether to name the workbook and sheet.
    const Case cases[] = {
        {"cells", get(area, xl::range, "Count"), com::Variant(12)},
        {"columns", get(columns, xl::range, "Count"), com::Variant(3)},
        {"rows", get(rows, xl::range, "Count"), com::Variant(4)},
        {"second column", get(get(columns, xl::range, "Item", {2}), xl::range, "Address"),
         com::Variant(u"$C$2:$C$5")},
        {"second row", get(get(rows, xl::range, "Item", {2}), xl::range, "Address"),
         com::Variant(u"$B$3:$D$3")},
        {"fifth cell", get(get(area, xl::range, "Item", {5}), xl::range, "Address"), com::Variant(u"$C$3")},
        {"cell beyond", get(get(area, xl::range, "Cells", {5, 1}), xl::range, "Address"),
         com::Variant(u"$B$6")},
        {"relative", get(area, xl::range, "Address", {false, false}), com::Variant(u"B2:D5")},
        {"R1C1", get(area, xl::range, "Address", {true, true, xlR1C1}), com::Variant(u"R2C2:R5C4")},
        {"external", get(area, xl::range, "Address", {true, true, xlA1, true}),
         com::Variant(u"[Book1]Sheet1!$B$2:$D$5")},
        {"row", get(area, xl::range, "Row"), com::Variant(2)},
        {"column", get(area, xl::range, "Column"), com::Variant(2)},
        {"whole column", get(get(excel, xl::application, "Columns", {3}), xl::range, "Address"),
         com::Variant(u"$C:$C")},
        {"other sheet",
         get(get(excel, xl::application, "Range", {com::Variant(u"Sheet2!A1")}), xl::range, "Address",
             {true, true, xlA1, true}),
         com::Variant(u"[Book1]Sheet2!$A$1")},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(row.value, row.expected);
    }
    // Row 1 is the area's first, sheet row 2, so row -1 would be sheet row 0, which does not
    // exist.
    EXPECT_NE(failureOf([&] {
                  get(area, xl::range, "Cells", {-1, 1});
              }).find("outside the sheet"),
              std::string::npos);
    // The second corner after the colon is absent, and the error quotes the text it could not
    // read.
    EXPECT_NE(failureOf([&] {
                  get(excel, xl::application, "Range", {com::Variant(u"A1:")});
              }).find("cannot read 'A1:'"),
              std::string::npos);
}

TEST(ExcelObjectModel, AlignmentAndWidthsOfWholeSheetsAndColumns) {
    auto application = newExcel();
    com::Variant excel = asValue(application);
    method(get(excel, xl::application, "Workbooks"), xl::workbooks, "Add");
    com::Variant cells = get(excel, xl::application, "Cells");
    // The format is put on the whole sheet at once; reading IV65536, the sheet's last cell, shows
    // that it reaches cells that were never touched.
    put(cells, xl::range, "VerticalAlignment", com::Variant(xlCenter));
    EXPECT_EQ(
        get(get(excel, xl::application, "Range", {com::Variant(u"IV65536")}), xl::range, "VerticalAlignment"),
        com::Variant(xlCenter));
    put(get(excel, xl::application, "Range", {com::Variant(u"B2")}), xl::range, "VerticalAlignment",
        com::Variant(xlTop));
    // One cell that differs is enough: a property with no common value over the range reads as
    // Null, not as the value of the first cell.
    EXPECT_TRUE(get(cells, xl::range, "VerticalAlignment").isNull()) << "mixed";
    EXPECT_NE(
        failureOf([&] { put(cells, xl::range, "VerticalAlignment", com::Variant(5)); }).find("cannot take 5"),
        std::string::npos);

    put(excel, xl::application, "Cells", com::Variant(u"a much longer text"), {1, 1});
    // Columns of a column range is again that column, and AutoFit accepts it as whole.
    method(get(get(excel, xl::application, "Columns", {1}), xl::range, "Columns"), xl::range, "AutoFit");
    double fitted = get(get(excel, xl::application, "Columns", {1}), xl::range, "ColumnWidth").r8();
    // The exact width depends on how characters are measured, so the test asks only that the
    // column grew. Column B must keep the standard width, and A and B together then have no common
    // width and give Null.
    EXPECT_GT(fitted, excelserver::standardColumnWidth);
    EXPECT_EQ(get(get(excel, xl::application, "Columns", {2}), xl::range, "ColumnWidth"),
              com::Variant(excelserver::standardColumnWidth));
    EXPECT_TRUE(
        get(get(excel, xl::application, "Range", {com::Variant(u"A:B")}), xl::range, "ColumnWidth").isNull());
    // AutoFit refuses a block of cells such as A1:B2, since a width belongs to a whole column and
    // a height to a whole row.
    EXPECT_NE(failureOf([&] {
                  method(get(excel, xl::application, "Range", {com::Variant(u"A1:B2")}), xl::range,
                         "AutoFit");
              }).find("whole columns or rows"),
              std::string::npos);
}

// Records the events it is told of, by member id.
class EventSink : public com::Implements<com::IDispatch> {
public:
    // Kept in order of arrival, because the test compares the sequence and not just the set of
    // events.
    std::vector<com::DispId> events;
    // Events arrive by member id, so the sink has no names to resolve.
    com::HRESULT GetIDsOfNames(const com::Guid&, std::span<const std::u16string>, com::Lcid,
                               std::span<com::DispId>) override {
        return com::E_NOTIMPL;
    }
    com::HRESULT Invoke(com::DispId member, const com::Guid&, com::Lcid, std::uint16_t,
                        const com::DispParams& params, com::Variant*, com::ExcepInfo*,
                        std::uint32_t*) override {
        events.push_back(member);
        // The check runs for every event received, so a plain value passed as an argument fails
        // the test at the event that carried it.
        for (const auto& argument : params.args)
            EXPECT_TRUE(argument.dispatch()) << "every event argument is an object";
        return com::S_OK;
    }
};

TEST(ExcelObjectModel, SubscribersHearOfWorkbooksSheetsAndChanges) {
    auto application = newExcel();
    com::Variant excel = asValue(application);
    com::ComPtr<com::IConnectionPoint> point;
    // The subscription goes through this pointer, so the test cannot continue without it.
    ASSERT_EQ(application->FindConnectionPoint(xl::applicationEvents.iid, point.put()), com::S_OK);
    auto sink = com::makeObject<EventSink>();
    // Advise fills this in with the number of the subscription, which Unadvise needs to end it.
    std::uint32_t cookie = 0;
    ASSERT_EQ(point->Advise(sink.get(), &cookie), com::S_OK);
    com::Variant workbook = method(get(excel, xl::application, "Workbooks"), xl::workbooks, "Add");
    put(excel, xl::application, "Cells", com::Variant(1), {1, 1});
    // The second sheet is chosen because it is not active yet, so activating it is a real change.
    method(sheetOf(workbook, 2), xl::worksheet, "Activate");
    openFixture(excel, sample("xl.xls"));
    const auto& events = xl::applicationEvents;
    // Add gives the first two events, the cell put gives SheetChange, and activating sheet 2 gives
    // SheetActivate. Opening the file then gives WorkbookOpen before WorkbookActivate. The lists
    // must match exactly, so an extra or repeated event fails as well.
    EXPECT_EQ(sink->events,
              (std::vector<com::DispId>{events.idOf("NewWorkbook"), events.idOf("WorkbookActivate"),
                                        events.idOf("SheetChange"), events.idOf("SheetActivate"),
                                        events.idOf("WorkbookOpen"), events.idOf("WorkbookActivate")}));
    EXPECT_EQ(point->Unadvise(cookie), com::S_OK);
    method(excel, xl::application, "Quit");
    // Quit leaves a request in the session, which can still be read afterwards because the test
    // holds its own reference to the application.
    EXPECT_TRUE(application->session()->quitRequested());
}

} // namespace
