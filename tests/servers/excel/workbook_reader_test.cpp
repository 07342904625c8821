/*
 * Checks that .xls files and raw workbook streams become the right workbook, or fail with a
 * message that says what is wrong. Input comes from three places: files on disk, streams put
 * together record by record with StreamBuilder, and the output of this program's own writer. File
 * tests go through the compound-file container, while readStream starts at the records inside it,
 * so damage can be placed at either level. Expected cells are listed as row, column and value,
 * counted from 1, whereas the records themselves count from 0.
 */
#include "biff_stream_builder.h"
#include "fixtures.h"
#include "platform/com/text.h"
#include "servers/excel/biff_writer.h"
#include "servers/excel/excel_error.h"
#include "servers/excel/workbook_reader.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using excelserver::CellError;
using excelserver::CellValue;
using excelservertest::cellAt;
using excelservertest::RecordData;
using excelservertest::StreamBuilder;
namespace record = excelserver::biff::record;

CellValue number(double value) {
    return CellValue::number(value);
}
CellValue text(const char16_t* value) {
    return CellValue::text(value);
}
CellValue boolean(bool value) {
    return CellValue::boolean(value);
}
CellValue error(CellError value) {
    return CellValue::error(value);
}
// A default value stands for a cell that holds nothing. It is distinct from text(u""), which is a
// formula's empty text result, and the tests rely on that difference.
const CellValue empty;

// The stream is given as bytes and the path is only a label, so no such file has to exist. It does
// appear in failure messages, where the damage tests look for it.
std::shared_ptr<excelserver::Workbook> readStream(const std::vector<std::uint8_t>& stream) {
    return excelserver::readWorkbookStream(stream, u"test.xls", u"/tmp/test.xls");
}

struct CellCase {
    int row;
    int column;
    CellValue value;
};

// Mismatches do not stop the loop, so one run reports every wrong cell along with its position.
void expectCells(const excelserver::Worksheet& sheet, std::initializer_list<CellCase> cases) {
    for (const auto& cell : cases) {
        SCOPED_TRACE("row " + std::to_string(cell.row) + ", column " + std::to_string(cell.column));
        EXPECT_EQ(sheet.value({cell.row, cell.column}), cell.value);
    }
}

TEST(WorkbookReader, ReadsTheSampleWorkbook) {
    auto workbook = excelserver::readWorkbookFile(sample("xl.xls"));
    EXPECT_EQ(workbook->name(), u"xl.xls");
    EXPECT_EQ(workbook->fullName(), com::utf16(sample("xl.xls")));
    ASSERT_EQ(workbook->sheetCount(), 2u);
    EXPECT_EQ(workbook->sheet(0)->name(), u"Stock");
    EXPECT_EQ(workbook->sheet(1)->name(), u"Notes");
    EXPECT_EQ(workbook->activeSheetIndex(), 0u);
    EXPECT_FALSE(workbook->date1904());
    EXPECT_TRUE(workbook->saved());
    const auto& stock = *workbook->sheet(0);
    // The last cell is row 5, column 4. The sequences that read the sheet through automation
    // depend on this same corner in the sample file.
    EXPECT_EQ(stock.lastCell(), (excelserver::CellPosition{5, 4}));
    expectCells(stock, {
                           {1, 1, text(u"Item")},
                           {1, 4, text(u"Delivered")},
                           {2, 1, text(u"Apples")},
                           {2, 2, number(12)},
                           {2, 3, number(2.5)},
                           {2, 4, number(37694)},
                           {3, 4, empty},
                           {4, 2, empty},
                           {5, 2, boolean(true)},
                           {5, 3, empty},
                           {5, 4, boolean(false)},
                       });
}

TEST(WorkbookReader, KeepsEveryKindOfValueAndTheActiveSheet) {
    auto workbook = excelserver::readWorkbookFile(fixture("kinds.xls"));
    ASSERT_EQ(workbook->sheetCount(), 2u);
    // Sheet indices count from 0, so this is the second sheet, which shows that the stored index
    // is read and not just defaulted to the first.
    EXPECT_EQ(workbook->activeSheetIndex(), 1u);
    const auto& kinds = *workbook->sheet(0);
    expectCells(kinds, {
                           {1, 1, text(u"text")},
                           {2, 1, number(42)},
                           {3, 1, number(-7)},
                           {4, 1, number(2.5)},
                           {5, 1, number(1e20)},
                           {6, 1, number(37694)},
                           {7, 1, boolean(true)},
                           {8, 1, boolean(false)},
                           {9, 1, text(u"Gr\u00fc\u00dfe \u20ac")},
                           {10, 1, number(123456789)},
                           {11, 1, number(0.1)},
                           {1, 2, error(CellError::Null)},
                           {2, 2, error(CellError::DivisionByZero)},
                           {3, 2, error(CellError::Value)},
                           {4, 2, error(CellError::Reference)},
                           {5, 2, error(CellError::Name)},
                           {6, 2, error(CellError::Number)},
                           {7, 2, error(CellError::NotAvailable)},
                       });
    // A blank record and a multiple-blank record make cells without values.
    EXPECT_EQ(kinds.usedArea(), (excelserver::CellArea{1, 1, 11, 5}));
    // Eleven values in column 1, seven errors in column 2, one blank cell and three from the
    // multiple-blank record make 22. Blank cells are stored because they can carry a format, and
    // they widen the used area to column 5.
    EXPECT_EQ(kinds.storedCells(), 11u + 7u + 1u + 3u);
}

TEST(WorkbookReader, KeepsDatesOfThe1904ModeAsTheirNumbers) {
    auto workbook = excelserver::readWorkbookFile(fixture("dates1904.xls"));
    EXPECT_TRUE(workbook->date1904());
    // The same day has a number 1462 lower when counting starts in 1904, so the cell holds 36232.
    // The reader keeps it as stored and leaves the conversion to whoever looks at date1904().
    EXPECT_EQ(workbook->sheet(0)->value({1, 1}), number(37694 - 1462));
}

TEST(WorkbookReader, ReadsSharedStringsSplitOverContinueRecords) {
    auto workbook = excelserver::readWorkbookFile(fixture("strings.xls"));
    const auto& sheet = *workbook->sheet(0);
    ASSERT_EQ(sheet.lastCell(), (excelserver::CellPosition{700, 1}));
    // Every third string, starting with the first, needs 16-bit characters and the others fit in 8
    // bits, so both widths meet record boundaries. The number makes each string unique: row 4
    // expects "narrow string number 00004" in the sheet's row 5. A string joined wrongly would
    // also shift those after it.
    for (int row = 0; row < 700; ++row) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%05d", row);
        std::u16string expected =
            row % 3 == 0 ? u"\u0416\u0435\u043b\u0442\u044b\u0439 " + com::utf16(digits) + u" \u2013 wide"
                         : u"narrow string number " + com::utf16(digits);
        ASSERT_EQ(sheet.value({row + 1, 1}), CellValue::text(expected)) << "row " << row + 1;
    }
}

TEST(WorkbookReader, ReadsFormulaResultsWrittenByAnotherProgram) {
    // Written by another spreadsheet program, which stores the results of
    // its formulas (see fixtures/make_fixtures.py).
    auto workbook = excelserver::readWorkbookFile(fixture("gnumeric_formulas.xls"));
    const auto& sheet = *workbook->sheet(0);
    // Row 6, column 2 is a formula whose result is empty text, while row 8, column 4 holds no
    // value at all. The two must not be confused, and the valueless cell still counts towards the
    // last cell.
    expectCells(sheet, {
                           {1, 1, number(4)},
                           {1, 2, number(10)},
                           {2, 2, text(u"joined")},
                           {3, 2, boolean(true)},
                           {4, 2, error(CellError::DivisionByZero)},
                           {5, 2, error(CellError::NotAvailable)},
                           {6, 2, text(u"")},
                           {7, 1, number(1)},
                           {7, 4, number(4)},
                           {8, 4, empty},
                       });
    EXPECT_EQ(sheet.lastCell(), (excelserver::CellPosition{8, 4}));
}

TEST(WorkbookReader, ReadsBackWhatTheWriterWrites) {
    excelserver::Workbook original(u"Book1", u"Book1");
    auto& first = original.addSheet(u"First");
    auto& second = original.addSheet(u"Second sheet");
    // Long strings of both widths, so that the shared strings run over
    // several records and some are split between them.
    std::vector<std::u16string> texts;
    // Lengths run from 30 to 79 characters before the number is added, and the two widths
    // alternate. For i = 51 that gives 31 narrow letters followed by "51". The varying lengths
    // make the record boundaries fall at different places within the strings.
    for (int i = 0; i < 400; ++i) {
        std::u16string text(static_cast<std::size_t>(30 + i % 50), i % 2 ? u'n' : u'\u0436');
        text += com::utf16(std::to_string(i));
        texts.push_back(text);
        first.setValue({i + 1, 1}, CellValue::text(text));
    }
    first.setValue({1, 2}, number(0.1));
    // This is minus 2 to the power 29, the lowest integer that fits the 30-bit form of an RK
    // number. The values around it, 0.1 and 1e300, do not fit that integer form.
    first.setValue({2, 2}, number(-536870912.0));
    first.setValue({3, 2}, number(1e300));
    first.setValue({4, 2}, error(CellError::Name));
    // A blank cell far from all the others has to survive the trip and set the last cell, although
    // it has no value.
    first.setBlank({500, 200});
    first.setColumnWidth(1, 30.5);
    second.setValue({2, 3}, boolean(true));
    second.setActiveCell({9, 7});
    original.setActiveSheet(1);
    original.setDate1904(true);

    auto bytes = excelserver::makeCompoundFile(excelserver::writeWorkbookStream(original));
    // Unlike readStream, this takes the whole container, so the writer's compound file is tested
    // together with its records.
    auto workbook = excelserver::readWorkbook(bytes, u"copy.xls", u"/tmp/copy.xls");
    ASSERT_EQ(workbook->sheetCount(), 2u);
    EXPECT_EQ(workbook->sheet(1)->name(), u"Second sheet");
    EXPECT_EQ(workbook->activeSheetIndex(), 1u);
    EXPECT_TRUE(workbook->date1904());
    const auto& copy = *workbook->sheet(0);
    // The assertion is fatal because one lost string boundary would make the following strings
    // wrong as well and flood the output.
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(copy.value({i + 1, 1}), CellValue::text(texts[static_cast<std::size_t>(i)])) << i;
    expectCells(copy, {{1, 2, number(0.1)},
                       {2, 2, number(-536870912.0)},
                       {3, 2, number(1e300)},
                       {4, 2, error(CellError::Name)}});
    EXPECT_EQ(copy.lastCell(), (excelserver::CellPosition{500, 200}));
    EXPECT_DOUBLE_EQ(copy.columnWidth(1), 30.5);
    // Only column 1 was given a width, so its neighbour must come back with the standard one.
    EXPECT_DOUBLE_EQ(copy.columnWidth(2), excelserver::standardColumnWidth);
    EXPECT_EQ(workbook->sheet(1)->activeCell(), (excelserver::CellPosition{9, 7}));
}

TEST(WorkbookReader, ReadsTheRarerRecordForms) {
    // With 300 characters the length no longer fits in one byte, so the label has to be read with
    // a two-byte count.
    std::u16string longText(300, u'\u0436');
    // In an RK number bit 1 marks an integer, bit 0 a division by 100, and the rest is the value.
    // So 0x0A is 2, 0x0F is 3 / 100 = 0.03, and 0x3FF00000, with both bits clear, is the upper
    // half of the double 1.0. The record starts at column 2 and ends with the last column counted
    // from 0, here 3, so the three values fill columns 2 to 4.
    auto stream =
        StreamBuilder()
            .global(record::dateMode, RecordData().u16(0))
            .global(record::window1,
                    RecordData().u16(0).u16(0).u16(0).u16(0).u16(0).u16(1).u16(0).u16(1).u16(0))
            .sheet(u"Chart", {}, 0x0020)
            .sheet(
                u"Cells",
                {
                    {record::multipleRk,
                     cellAt(1, 2).u32(0x0A).u16(0x0F).u32(0x0F).u16(0x0F).u32(0x3FF00000).u16(3)},
                    {record::multipleBlank, cellAt(2, 1).u16(0x0F).u16(0x0F).u16(3)},
                    {record::label, cellAt(3, 1).string(u"label", 2)},
                    // An embedded chart's records are not the sheet's.
                    {record::beginOfFile, excelservertest::beginning(0x0020)},
                    {record::number, cellAt(9, 9).f64(99)},
                    {record::endOfFile, RecordData()},
                    {record::formula, cellAt(4, 1).u8(0).u8(0).u32(0).u16(0xFFFF).u16(0).u32(0).u16(0)},
                    // The formula's text, its characters split by a CONTINUE record
                    // that switches them from 16-bit to 8-bit.
                    {record::string, RecordData().u16(5).u8(1).u16(u'\u0436').u16(u'\u0436')},
                    {record::continuation, RecordData().u8(0).u8('a').u8('b').u8('c')},
                    {record::formula, cellAt(5, 1).u8(1).u8(0).u8(1).u8(0).u16(0).u16(0xFFFF).u16(0).u32(0)},
                    {record::formula,
                     cellAt(6, 1).u8(2).u8(0).u8(0x17).u8(0).u16(0).u16(0xFFFF).u16(0).u32(0)},
                    {record::formula, cellAt(7, 1).f64(-1.5).u16(0).u32(0)},
                    {record::pane, RecordData().u16(0).u16(0).u16(0).u16(0).u8(0)},
                    {record::selection, RecordData().u8(3).u16(0).u16(0).u16(0).u16(0)},
                    {record::selection, RecordData().u8(0).u16(6).u16(2).u16(0).u16(0)},
                    {record::columnInfo, RecordData().u16(1).u16(2).u16(20 * 256).u16(0x0F).u16(0).u16(0)},
                    {record::columnInfo, RecordData().u16(3).u16(3).u16(20 * 256).u16(0x0F).u16(1).u16(0)},
                    {record::label, cellAt(8, 1).string(longText, 2)},
                })
            .build();
    // A formula result ending in 0xFFFF is not a double; its first byte gives the kind: 0 for text
    // in the string record that follows, 1 for a logical value, 2 for an error code. Row 7 has no
    // such mark and is read as the plain number -1.5.
    auto workbook = readStream(stream);
    ASSERT_EQ(workbook->sheetCount(), 1u) << "the chart sheet is not kept";
    // The window record names tab 1, counted with the chart sheet. Once that sheet is dropped the
    // index has to be shifted to 0, or it would point past the only sheet left.
    EXPECT_EQ(workbook->activeSheetIndex(), 0u) << "the active tab is the second, the first kept";
    const auto& sheet = *workbook->sheet(0);
    // Row 4 joins two 16-bit characters with three 8-bit ones, since a continuation begins with a
    // width flag of its own. The 99 at row 9, column 9 belongs to the embedded chart and must
    // leave no cell behind.
    expectCells(sheet, {{1, 2, number(2)},
                        {1, 3, number(0.03)},
                        {1, 4, number(1)},
                        {2, 3, empty},
                        {3, 1, text(u"label")},
                        {4, 1, text(u"\u0436\u0436abc")},
                        {5, 1, boolean(true)},
                        {6, 1, error(CellError::Reference)},
                        {7, 1, number(-1.5)},
                        {8, 1, CellValue::text(longText)},
                        {9, 9, empty}});
    EXPECT_EQ(sheet.lastCell(), (excelserver::CellPosition{8, 4}));
    // The pane record makes pane 0 active, so the selection of pane 3 is passed over even though
    // it comes first. Row 6 and column 2 in the record count from 0 and become row 7, column 3.
    EXPECT_EQ(sheet.activeCell(), (excelserver::CellPosition{7, 3})) << "the selection of the active pane";
    // Widths are stored in 1/256 of a character, so 20 * 256 reads as 20. The record covers
    // columns 1 to 2 counted from 0, which are columns 2 and 3 here.
    EXPECT_DOUBLE_EQ(sheet.columnWidth(2), 20);
    EXPECT_DOUBLE_EQ(sheet.columnWidth(3), 20);
    // The stored width is 20 as well, but the hidden flag in the record's options takes
    // precedence.
    EXPECT_DOUBLE_EQ(sheet.columnWidth(4), 0) << "hidden";
}

// Every failure names the file and says what is wrong with it.
void expectFailure(const std::function<void()>& open, const std::vector<std::string>& fragments) {
    // Only ExcelError is caught. An exception of another type escapes and fails the test, so a
    // low-level error that was not turned into a described one does not pass.
    try {
        open();
        ADD_FAILURE() << "no failure";
    } catch (const excelserver::ExcelError& failure) {
        for (const auto& fragment : fragments)
            EXPECT_NE(std::string(failure.what()).find(fragment), std::string::npos)
                << failure.what() << "\nlacks: " << fragment;
    }
}

TEST(WorkbookReader, FilesThatCannotBeReadFailWithTheirName) {
    // The process id in the name keeps test runs that happen side by side out of each other's
    // files.
    auto folder = std::filesystem::temp_directory_path() / ("excel_reader_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // Returns the path as a string because every case needs it twice, to open the file and to look
    // for it in the message. The stream is a temporary, so the file is closed before it is read.
    auto write = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return (folder / name).string();
    };
    std::vector<std::uint8_t> sampleBytes;
    {
        std::ifstream in(sample("xl.xls"), std::ios::binary);
        sampleBytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::string missing = (folder / "missing.xls").string();
    std::string text =
        write("text.xls", {'n', 'o', 't', ' ', 'a', ' ', 'w', 'o', 'r', 'k', 'b', 'o', 'o', 'k'});
    // The first 1000 bytes still include the whole 512-byte header, so the file is recognised as a
    // compound file and has to be reported as damaged, not as some other kind of file.
    std::string truncated = write("truncated.xls", {sampleBytes.begin(), sampleBytes.begin() + 1000});
    std::string empty = write("empty.xls", {});
    // The container is sound and the records are too; only the stream's name is one the reader
    // does not look for.
    std::string otherStream = write(
        "other.xls", excelserver::makeCompoundFile(StreamBuilder().sheet(u"S", {}).build(), "Contents"));
    // The bytes are the same as in the previous case, so the name "Book" alone has to lead to the
    // message about an older version.
    std::string older =
        write("older.xls", excelserver::makeCompoundFile(StreamBuilder().sheet(u"S", {}).build(), "Book"));

    struct Case {
        std::string label;
        std::string file;
        std::vector<std::string> fragments;
    };
    const Case cases[] = {
        {"missing", missing, {"Cannot open '" + missing + "'", "No such file or directory"}},
        {"folder", folder.string(), {folder.string(), "folder"}},
        {"not a compound file", text, {text, "not an Excel 97 or later workbook"}},
        {"empty", empty, {empty, "not an Excel 97 or later workbook"}},
        {"truncated", truncated, {truncated, "damaged"}},
        {"no workbook stream", otherStream, {otherStream, "no workbook stream"}},
        {"older format", older, {older, "older than Excel 97"}},
    };
    // The cases differ only in the file and in the fragments its message must contain, so a new
    // kind of failure needs just one more row.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        expectFailure([&] { excelserver::readWorkbookFile(row.file); }, row.fragments);
    }
    std::filesystem::remove_all(folder);
}

TEST(WorkbookReader, DamagedStreamsFailWithAClearDescription) {
    // Wraps the given records in an otherwise complete workbook with one sheet, so the fault under
    // test is the only one in the stream.
    auto sheetWith = [](StreamBuilder::Records records) {
        return StreamBuilder().sheet(u"S", std::move(records)).build();
    };
    std::vector<std::uint8_t> cutRecord = sheetWith({{record::number, cellAt(1, 1).f64(1)}});
    // The last ten bytes are the sheet's 4-byte end record and six of the number record's 14 data
    // bytes. Its header still announces 14, so reading it would run past the end.
    cutRecord.resize(cutRecord.size() - 10);
    std::vector<std::uint8_t> noEnd;
    {
        // The stream holds nothing but the record that opens the globals, so the reader reaches
        // the end without finding where they close.
        excelserver::biff::StreamWriter stream;
        stream.record(record::beginOfFile, excelservertest::beginning(0x0005));
        noEnd = stream.bytes();
    }
    std::vector<std::uint8_t> sameStart = StreamBuilder().sheet(u"A", {}).sheet(u"B", {}).build();
    {
        // Point the second sheet at the first one's records.
        excelserver::biff::RecordCursor cursor(sameStart, 0, sameStart.size());
        excelserver::biff::Record found;
        std::vector<std::size_t> positions;
        // A record starts with a 4-byte header, and the data of a sheet's entry begins with the
        // 4-byte position of its records. Offset plus 4 is therefore where that position is
        // stored.
        while (cursor.next(found))
            if (found.type == record::boundSheet)
                positions.push_back(found.offset + 4);
        for (int i = 0; i < 4; ++i)
            sameStart[positions[1] + static_cast<std::size_t>(i)] =
                sameStart[positions[0] + static_cast<std::size_t>(i)];
    }
    std::vector<std::uint8_t> outside = StreamBuilder().sheet(u"A", {}).build();
    // An empty sheet takes 24 bytes: 20 for its begin record with the header, and 4 for its end
    // record. Cutting exactly those leaves the globals whole, but the sheet's stored position now
    // equals the length of the stream.
    outside.resize(outside.size() - 24); // the sheet's own records

    struct Case {
        std::string label;
        std::vector<std::uint8_t> stream;
        std::vector<std::string> fragments;
    };
    // Each message has to name the particular fault, not just say "damaged". Column 257 is one
    // past IV, the 256th and last column of the format; string 5 is asked for from an empty table;
    // and "Same" and "SAME" clash because sheet names are compared without regard to case.
    const Case cases[] = {
        {"empty stream", {}, {"/tmp/test.xls", "damaged", "begin-of-file"}},
        {"older version",
         [] {
             excelserver::biff::StreamWriter stream;
             stream.record(record::beginOfFile, excelservertest::beginning(0x0005, 0x0500));
             return stream.bytes();
         }(),
         {"older than Excel 97"}},
        {"record past the end", cutRecord, {"damaged", "runs past the end"}},
        {"globals without end", noEnd, {"damaged", "no end-of-file record"}},
        {"password",
         StreamBuilder().global(record::filePass, RecordData().u16(1)).sheet(u"S", {}).build(),
         {"protected with a password"}},
        {"shared string out of range",
         sheetWith({{record::labelSst, cellAt(1, 1).u32(5)}}),
         {"damaged", "shared string 5 of 0"}},
        {"column beyond IV",
         sheetWith({{record::number, cellAt(1, 257).f64(1)}}),
         {"damaged", "beyond column IV"}},
        {"multiple RK of a broken length",
         sheetWith({{record::multipleRk, cellAt(1, 1).u32(2)}}),
         {"damaged", "broken length"}},
        {"short record", sheetWith({{record::number, cellAt(1, 1)}}), {"damaged", "too short"}},
        {"shared string longer than its records",
         StreamBuilder()
             .global(record::sharedStrings, RecordData().u32(1).u32(1).u16(10).u8(0).u8('a'))
             .sheet(u"S", {})
             .build(),
         {"damaged", "longer than its records"}},
        {"two sheets at one place", sameStart, {"damaged", "two sheets start at the same place"}},
        {"sheet outside the stream", outside, {"damaged", "starts outside the stream"}},
        {"two sheets of one name",
         StreamBuilder().sheet(u"Same", {}).sheet(u"SAME", {}).build(),
         {"damaged", "two sheets are named"}},
        {"no worksheet", StreamBuilder().sheet(u"Chart", {}, 0x0020).build(), {"holds no worksheet"}},
    };
    // Each stream goes through the same entry point as the valid ones, and the trace names the
    // case that failed.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        expectFailure([&] { readStream(row.stream); }, row.fragments);
    }
}

TEST(WorkbookReader, UnknownErrorCodesReadAsNotAvailable) {
    // The second byte, 1, says that the first is an error code and not a logical value. 0x2B is
    // none of the seven errors that the reader tells apart, and it must neither fail the whole
    // file nor turn into a number.
    auto workbook =
        readStream(StreamBuilder().sheet(u"S", {{record::boolErr, cellAt(1, 1).u8(0x2B).u8(1)}}).build());
    EXPECT_EQ(workbook->sheet(0)->value({1, 1}), error(CellError::NotAvailable));
}

} // namespace
