// Workbooks written by other programs, saved here and read back by
// independent readers (python3-xlrd for values and formats, LibreOffice for
// formulas): what this program does not change comes back as it was.

#include "platform/com/text.h"
#include "servers/excel/biff_writer.h"
#include "servers/excel/number_format.h"
#include "servers/excel/workbook_reader.h"
#include "tests/servers/excel/fixtures.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

using excelserver::CellValue;

// Returns all that the reading script prints for one file. The argument what picks the listing,
// "cells" or "formulas", and the script's path is joined into the command as a string literal at
// compile time.
std::string readBack(const std::string& what, const std::filesystem::path& file) {
    const std::string command = "/usr/bin/python3 " QUENLOW_READ_BACK " " + what + " '" + file.string() + "'";
    // The deleter closes the pipe if appending to the output throws before the explicit pclose
    // below is reached.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), &::pclose);
    if (!pipe)
        throw std::runtime_error("cannot run " + command);
    std::string out;
    std::array<char, 4096> buffer{};
    std::size_t count = 0;
    while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0)
        out.append(buffer.data(), count);
    // release() hands the pipe over so that it is closed once, here, where the exit status can be
    // seen; the deleter would discard it. A failing script has to throw, because two failed runs
    // with empty output would otherwise compare as equal.
    if (::pclose(pipe.release()) != 0)
        throw std::runtime_error(command + " failed");
    return out;
}

class RoundTrip : public ::testing::Test {
protected:
    RoundTrip() {
        // mkdtemp replaces the X characters in place, so the pattern must be a writable array and
        // not a pointer to a literal. Each test gets a folder of its own.
        char pattern[] = "/tmp/quenlow-excel-round-trip-XXXXXX";
        folder_ = ::mkdtemp(pattern);
    }
    ~RoundTrip() override {
        std::error_code ignored;
        // The overload with an error code is used so that a failed removal does not throw out of
        // the destructor.
        std::filesystem::remove_all(folder_, ignored);
    }

    std::filesystem::path save(const excelserver::Workbook& workbook, const std::string& name) {
        const std::vector<std::uint8_t> bytes =
            excelserver::makeCompoundFile(excelserver::writeWorkbookStream(workbook));
        const std::filesystem::path file = folder_ / name;
        // The stream is a temporary that is flushed and closed at the end of this statement, so
        // the file is complete before readBack opens it from another process.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

    std::filesystem::path folder_;
};

TEST_F(RoundTrip, ValuesFormatsAndFormulasOfOtherProgramsFilesComeBack) {
    for (const char* name : {"calc_formats.xls", "gnumeric_formulas.xls", "formulas.xls", "kinds.xls"}) {
        SCOPED_TRACE(name);
        const auto workbook = excelserver::readWorkbookFile(fixture(name));
        EXPECT_TRUE(workbook->whatSavingLoses().empty());
        const std::filesystem::path saved = save(*workbook, name);
        // The expected text is the reader's own listing of the original file, so no values are
        // repeated here. A fault that changed both listings alike would go unnoticed, which is why
        // other tests check exact values.
        EXPECT_EQ(readBack("cells", saved), readBack("cells", fixture(name)));
        if (std::string(name) != "kinds.xls") {
            EXPECT_EQ(readBack("formulas", saved), readBack("formulas", fixture(name)));
        }
    }
}

// Changing a formula cell writes its value; the other formulas stay, but
// cells that shared the changed cell's formula lose theirs, which saving
// owns up to.
TEST_F(RoundTrip, AChangedFormulaCellIsWrittenAsItsValue) {
    // Positions are row, then column. Replacing the formula at row 7, column 2 costs no other cell
    // anything, so the list of losses stays empty; replacing the one at row 1, column 3 adds one
    // entry.
    const auto workbook = excelserver::readWorkbookFile(fixture("calc_formats.xls"));
    excelserver::Worksheet& sheet = *workbook->sheet(0);
    sheet.setValue({7, 2}, CellValue::number(1));
    EXPECT_TRUE(workbook->whatSavingLoses().empty());
    sheet.setValue({1, 3}, CellValue::text(u"changed"));
    EXPECT_EQ(workbook->whatSavingLoses().size(), 1u);

    const std::filesystem::path saved = save(*workbook, "changed.xls");
    // The whole listing is compared, so a formula that wrongly survived would fail the test too.
    // Neither of the changed cells appears in it, nor does any other cell of column 3.
    EXPECT_EQ(readBack("formulas", saved), "Formats!R8C2 of:=CONCATENATE([.A1];\"!\")\n"
                                           "Formats!R9C2 of:=[.B1]>3\n"
                                           "Formats!R10C2 of:=1/0\n");
    const std::string cells = readBack("cells", saved);
    // R2C3 has no formula in the listing above, yet it must keep its last result and its date
    // format. R2C2 was never touched and shows that its neighbours' changes did not reach it.
    for (const char* expected :
         {"Formats!R7C2 number 1.0 'General'", "Formats!R1C3 text 'changed' 'General'",
          "Formats!R2C3 xldate 45352.0 'mm/dd/yy'", "Formats!R2C2 xldate 45351.0 'yyyy\\\\-mm\\\\-dd'"})
        EXPECT_NE(cells.find(expected), std::string::npos) << expected << " in\n" << cells;
}

// A new workbook has no table of formats of its own file: it gets the
// writer's, and every cell the general format.
TEST_F(RoundTrip, ANewWorkbookIsWrittenWithTheGeneralFormat) {
    excelserver::Workbook workbook(u"Book1", u"Book1");
    workbook.addSheet(u"Sheet1").setValue({1, 1}, CellValue::number(2.5));
    // A full comparison also proves that no second cell or sheet content was written.
    EXPECT_EQ(readBack("cells", save(workbook, "new.xls")), "Sheet1!R1C1 number 2.5 'General'\n");
}

TEST(CellFormats, CellsShowInTheFormatTheirFileGaveThem) {
    const auto workbook = excelserver::readWorkbookFile(fixture("calc_formats.xls"));
    const excelserver::Worksheet& sheet = *workbook->sheet(0);
    // A cell holds only the key of its format; the workbook turns that into the format itself. The
    // date mode is passed along because the same number means a different day in the 1904 system.
    auto shown = [&](int row, int column) {
        return com::utf8(excelserver::formatCellValue(sheet.value({row, column}),
                                                      workbook->numberFormat(sheet.format({row, column})),
                                                      workbook->date1904()));
    };
    // The general format stops at 15 significant digits, although the double behind it carries
    // more.
    EXPECT_EQ(shown(1, 2), "3.14159265358979");
    EXPECT_EQ(shown(2, 2), "2024-02-29");
    EXPECT_EQ(shown(3, 2), "12.5%");
    EXPECT_EQ(shown(4, 2), "1,234.50");
    EXPECT_EQ(shown(5, 2), "-$42.50");
    EXPECT_EQ(shown(6, 2), "18:00:00");
    EXPECT_EQ(shown(9, 2), "TRUE");
    EXPECT_EQ(shown(10, 2), "#DIV/0!");
    // The value handed out stays the plain number.
    EXPECT_EQ(sheet.value({2, 2}), CellValue::number(45351));

    // The cell holds 37694, which counts to 14 March 2003 in the 1900 date system. No date mode is
    // passed, so this also covers the default.
    const auto kinds = excelserver::readWorkbookFile(fixture("kinds.xls"));
    const excelserver::Worksheet& first = *kinds->sheet(0);
    EXPECT_EQ(excelserver::formatCellValue(first.value({6, 1}), kinds->numberFormat(first.format({6, 1}))),
              u"2003-03-14");
}

} // namespace
