/*
 * Turns the bytes of an Excel 97 or later file into a Workbook in two steps. The workbook's
 * globals are read first, because cells refer by index to the shared strings and cell formats
 * found there; then each worksheet's own stretch of records fills a new sheet. Content the model
 * does not hold is noted on the workbook, while some records are kept as raw bytes so that they
 * can be written back. Inner code throws DamagedError or UnsupportedError with a bare reason, and
 * the outer functions turn these into an ExcelError that names the file.
 */
#include "servers/excel/workbook_reader.h"

#include "platform/com/text.h"
#include "servers/excel/biff_records.h"
#include "servers/excel/compound_file.h"
#include "servers/excel/excel_error.h"
#include "servers/excel/number_format.h"
#include "servers/shared/file_error.h"
#include "servers/shared/regular_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <sys/stat.h>

namespace excelserver {

namespace {

// More than any workbook of 65,536 rows and 256 columns of numbers needs.
constexpr std::size_t largestFile = std::size_t(256) * 1024 * 1024;

using biff::Bytes;
using biff::DamagedError;
using biff::le16;
using biff::le32;
using biff::Record;
using biff::RecordCursor;
namespace record = biff::record;

// The file is sound but holds what this reader does not read.
class UnsupportedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The version is the first field of a begin-of-file record; the part, its second field, tells what
// kind of substream follows.
constexpr std::uint16_t biff8Version = 0x0600;
constexpr std::uint16_t globalsPart = 0x0005;
constexpr std::uint16_t worksheetPart = 0x0010;

// The longest result, for a 64-bit value, is 0x, sixteen digits and the closing zero: 19 bytes,
// which fits the buffer.
std::string hex(std::size_t value) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "0x%zX", value);
    return buffer;
}

// Called before fields are read at fixed offsets, since the length of a record comes from the file
// and may be smaller than its type requires.
void need(const Record& found, std::size_t bytes) {
    if (found.data.size() < bytes)
        throw DamagedError("record " + hex(found.type) + " at offset " + hex(found.offset) + " is too short");
}

struct SheetEntry {
    // Offset of the sheet's begin-of-file record, counted from the start of the workbook stream.
    std::uint32_t position;
    std::uint8_t kind;
    std::u16string name;
};

// What the sheets need from the first part of the stream. It must be complete before any sheet is
// read.
struct Globals {
    std::vector<SheetEntry> sheets;
    KeptGlobals kept;
    std::vector<std::uint16_t> cellFormatNumbers; // each XF's number format
    // Only the codes the file spells out; numbers missing here are looked up among the built-in
    // ones.
    std::map<std::uint16_t, std::u16string> numberFormats;
    std::vector<com::SharedText> strings; // shared by the cells that show them
    bool date1904 = false;
    // Counts all tabs, chart and macro sheets included, so it is not an index into the worksheets
    // of the finished workbook.
    std::optional<std::size_t> activeTab;
    // Offset just behind the globals; no sheet may start before it.
    std::size_t end = 0;
};

// The table may be spread over several records, and a string may cross from one to the next;
// ContinuedReader joins the segments.
std::vector<com::SharedText> readSharedStrings(std::span<const Bytes> segments) {
    biff::ContinuedReader reader(segments);
    reader.u32(); // references to the table, not needed
    std::uint32_t unique = reader.u32();
    // The bytes at hand limit the reservation: a table of 300 bytes that claims four billion
    // strings reserves room for 100.
    std::size_t bytes = 0;
    for (const auto& segment : segments)
        bytes += segment.size();
    std::vector<com::SharedText> strings;
    // Every string takes at least three bytes: never trust the count alone.
    strings.reserve(std::min<std::size_t>(unique, bytes / 3));
    // A table that ends before its count is reached gives fewer strings. A cell that refers to a
    // missing one is caught when its LABELSST record is read.
    for (std::uint32_t i = 0; i < unique && !reader.atEnd(); ++i)
        strings.emplace_back(reader.string(2));
    return strings;
}

// Used for the globals and again for each sheet. It also guarantees the four bytes from which the
// callers read the part at offset 2.
void checkBeginning(const Record& first) {
    need(first, 4);
    std::uint16_t version = le16(first.data, 0);
    if (version != biff8Version)
        throw UnsupportedError("it is in an Excel format older than Excel 97 (version " + hex(version) +
                               "), which cannot be read");
}

// The record and the CONTINUE records after it, as they are.
void keep(std::vector<KeptRecord>& kept, const Record& found, RecordCursor& cursor) {
    kept.push_back({found.type, std::vector<std::uint8_t>(found.data.begin(), found.data.end())});
    std::uint16_t type = 0;
    Record continuation;
    // Peeking first leaves the next record in place when it is no continuation, so the caller's
    // loop still sees it.
    while (cursor.peekType(type) && type == record::continuation && cursor.next(continuation))
        kept.push_back({continuation.type,
                        std::vector<std::uint8_t>(continuation.data.begin(), continuation.data.end())});
}

// Each cell format's number format code, from the FORMAT records and the
// codes every program knows by number.
void resolveNumberFormats(Globals& globals) {
    // The results keep the order of the XF records, so a cell's format index also finds its number
    // format code.
    for (std::uint16_t number : globals.cellFormatNumbers) {
        // A code given in the file wins over the built-in one of the same number.
        auto found = globals.numberFormats.find(number);
        globals.kept.numberFormats.emplace_back(found != globals.numberFormats.end()
                                                    ? found->second
                                                    : std::u16string(builtInNumberFormat(number)));
    }
}

// Walks the records up to the end-of-file record of the globals. Types not listed are passed over
// without notice.
Globals readGlobals(Bytes stream) {
    RecordCursor cursor(stream, 0, stream.size());
    Record found;
    if (!cursor.next(found) || found.type != record::beginOfFile)
        throw DamagedError("its workbook stream does not begin with a begin-of-file record");
    checkBeginning(found);
    if (le16(found.data, 2) != globalsPart)
        throw DamagedError("its workbook stream does not begin with the workbook's globals");
    Globals globals;
    bool ended = false;
    while (!ended && cursor.next(found)) {
        switch (found.type) {
        case record::endOfFile:
            ended = true;
            break;
        case record::boundSheet: {
            need(found, 8);
            // The name follows six bytes: four of position, one of visibility and one of kind. Its
            // length takes one byte here, where the other strings use two.
            Bytes name = found.data.subspan(6);
            biff::ContinuedReader reader(std::span<const Bytes>(&name, 1));
            globals.sheets.push_back({le32(found.data, 0), found.data[5], reader.string(1)});
            break;
        }
        case record::sharedStrings: {
            // This moves the cursor past the CONTINUE records that belong to the table.
            std::vector<Bytes> segments = biff::collectContinued(found, cursor);
            globals.strings = readSharedStrings(segments);
            break;
        }
        case record::dateMode:
            need(found, 2);
            globals.date1904 = le16(found.data, 0) != 0;
            break;
        case record::window1:
            // A file may hold one WINDOW1 record per window; the first one decides the active tab.
            if (!globals.activeTab) {
                need(found, 12);
                globals.activeTab = le16(found.data, 10);
            }
            break;
        case record::filePass:
            // Reading stops here because the contents of the records that follow are encrypted.
            throw UnsupportedError("it is protected with a password");
        case record::numberFormat: {
            need(found, 5);
            Bytes code = found.data.subspan(2);
            biff::ContinuedReader reader(std::span<const Bytes>(&code, 1));
            // A later FORMAT record with the same number replaces the earlier text, while both
            // records are kept as they are.
            globals.numberFormats[le16(found.data, 0)] = reader.string(2);
            keep(globals.kept.formats, found, cursor);
            break;
        }
        case record::extendedFormat:
            need(found, 4);
            // The place in this list is the index by which cells name their format, so each XF
            // record must add exactly one entry.
            globals.cellFormatNumbers.push_back(le16(found.data, 2));
            keep(globals.kept.formats, found, cursor);
            break;
        // These join the FORMAT and XF records in a single list, which preserves their order in
        // the file.
        case record::font:
        case record::style:
        case record::palette:
        case record::formatChecksum:
        case record::extendedFormatExtension:
        case record::styleExtension:
            keep(globals.kept.formats, found, cursor);
            break;
        // Kept formulas can refer to names and other sheets through indexes into these records, so
        // they are kept whole and in order.
        case record::supportingBook:
        case record::externName:
        case record::externSheet:
        case record::name:
            keep(globals.kept.references, found, cursor);
            break;
        default:
            break;
        }
    }
    // The loop also ends when the records run out, so the flag tells a proper end from a truncated
    // stream.
    if (!ended)
        throw DamagedError("the workbook's globals have no end-of-file record");
    globals.end = cursor.position();
    // Done after the loop, so that it does not matter whether a FORMAT record stands before or
    // after the XF records that use it.
    resolveNumberFormats(globals);
    return globals;
}

// Reads one worksheet's records into `sheet`; true when its window is the
// one shown (the active sheet).
class SheetReader {
public:
    SheetReader(const Globals& globals, Worksheet& sheet, Workbook& workbook)
        : globals_(globals), sheet_(sheet), workbook_(workbook) {}

    // Handles the records from `begin` up to `end`, then applies what can be settled only once all
    // of them have been seen: the active cell and the standard width.
    bool read(Bytes stream, std::size_t begin, std::size_t end) {
        RecordCursor cursor(stream, begin, end);
        Record found;
        cursor.next(found); // the begin-of-file record, checked by the caller
        // Counts begin records that are still open. With a chart inside, it goes 1, 2, back to 1
        // at the chart's end, and 0 at the sheet's own end, which stops the loop.
        int depth = 1;
        while (cursor.next(found)) {
            if (found.type == record::beginOfFile) {
                ++depth; // a chart inside the sheet
                workbook_.addNotKept("charts");
                continue;
            }
            if (found.type == record::endOfFile) {
                if (--depth == 0)
                    break;
                continue;
            }
            // An embedded chart can carry cell records of its own for its data; taken at a greater
            // depth, they would overwrite cells of the sheet.
            if (depth == 1)
                take(found, cursor);
        }
        if (activeCell_)
            sheet_.setActiveCell(*activeCell_);
        // The standard width fills only columns without a width of their own. Waiting until the
        // end makes the result independent of the order of the records.
        if (standardWidth_)
            for (int column = 1; column <= sheetColumns; ++column)
                if (!widthSet_[static_cast<std::size_t>(column - 1)])
                    sheet_.setColumnWidth(column, *standardWidth_);
        return shown_;
    }

private:
    // Rows and columns count from 0 in the file and from 1 here: the bytes 02 00 03 00 give row 3,
    // column 4. A 16-bit row cannot pass row 65,536, so only the column needs a check.
    CellPosition position(const Record& found, std::size_t at, int columnOffset = 0) const {
        int column = le16(found.data, at + 2) + 1 + columnOffset;
        if (column > sheetColumns)
            throw DamagedError("sheet '" + com::utf8(sheet_.name()) +
                               "' has a cell beyond column IV (record " + hex(found.type) + " at offset " +
                               hex(found.offset) + ")");
        return {le16(found.data, at) + 1, column};
    }

    // The cell of a record and the cell format its field at `at` gives it.
    CellPosition formatted(const Record& found, std::size_t at, std::size_t formatAt, int columnOffset = 0) {
        CellPosition cell = position(found, at, columnOffset);
        // Setting the format also creates the cell, so the position is checked before anything is
        // stored.
        sheet_.setFormat(cell, le16(found.data, formatAt));
        return cell;
    }

    // Handles one record of the sheet itself. Records that continue in others move the cursor on,
    // so the main loop does not meet those parts again.
    void take(const Record& found, RecordCursor& cursor) {
        switch (found.type) {
        case record::mergedCells:
            workbook_.addNotKept("merged cells");
            break;
        case record::note:
            workbook_.addNotKept("comments");
            break;
        case record::object:
            workbook_.addNotKept("drawings, pictures and charts");
            break;
        case record::hyperlink:
            workbook_.addNotKept("hyperlinks");
            break;
        case record::conditionalFormat:
            workbook_.addNotKept("conditional formats");
            break;
        case record::dataValidation:
            workbook_.addNotKept("data validation");
            break;
        case record::number:
            // Row, column and format take two bytes each, followed by the eight-byte number at
            // offset 6.
            need(found, 14);
            sheet_.setValue(formatted(found, 0, 4), CellValue::number(biff::leDouble(found.data, 6)));
            break;
        case record::rk:
            need(found, 10);
            sheet_.setValue(formatted(found, 0, 4), CellValue::number(biff::rkValue(le32(found.data, 6))));
            break;
        case record::multipleRk: {
            need(found, 6);
            // Four bytes of row and first column, six for each cell and two for the last column.
            // Three cells make 24 bytes, and (24 - 6) / 6 gives 3 again.
            if ((found.data.size() - 6) % 6 != 0)
                throw DamagedError("record " + hex(found.type) + " at offset " + hex(found.offset) +
                                   " has a broken length");
            std::size_t count = (found.data.size() - 6) / 6;
            for (std::size_t i = 0; i < count; ++i)
                sheet_.setValue(formatted(found, 0, 4 + 6 * i, static_cast<int>(i)),
                                CellValue::number(biff::rkValue(le32(found.data, 4 + 6 * i + 2))));
            break;
        }
        case record::label: {
            need(found, 8);
            std::vector<Bytes> segments = biff::collectContinued(found, cursor);
            // Drops row, column and format, so that the reader starts at the text's length.
            segments[0] = segments[0].subspan(6);
            biff::ContinuedReader reader(segments);
            sheet_.setValue(formatted(found, 0, 4), CellValue::text(reader.string(2)));
            break;
        }
        case record::labelSst: {
            need(found, 10);
            std::uint32_t index = le32(found.data, 6);
            // The index comes from the file and the table may be shorter than declared, so it is
            // checked before use.
            if (index >= globals_.strings.size())
                throw DamagedError("a cell refers to shared string " + std::to_string(index) + " of " +
                                   std::to_string(globals_.strings.size()));
            sheet_.setValue(formatted(found, 0, 4), CellValue::text(globals_.strings[index]));
            break;
        }
        case record::boolErr: {
            need(found, 8);
            std::uint8_t value = found.data[6];
            // Byte 7 tells how to read byte 6: as an error code when it is not zero, otherwise as
            // a logical value.
            if (found.data[7] != 0)
                sheet_.setValue(formatted(found, 0, 4), CellValue::error(fileError(value)));
            else
                sheet_.setValue(formatted(found, 0, 4), CellValue::boolean(value != 0));
            break;
        }
        case record::formula:
            need(found, 20);
            takeFormula(found, cursor);
            break;
        case record::blank:
            need(found, 6);
            sheet_.setBlank(formatted(found, 0, 4));
            break;
        case record::multipleBlank: {
            need(found, 6);
            // The six bytes are the row, the first column and the last column; what lies between
            // is one two-byte format per cell. Ten bytes thus mean two blanks.
            std::size_t count = (found.data.size() - 6) / 2;
            for (std::size_t i = 0; i < count; ++i)
                sheet_.setBlank(formatted(found, 0, 4 + 2 * i, static_cast<int>(i)));
            break;
        }
        case record::window2:
            need(found, 2);
            // This flag marks the sheet on display. It matters only when the tab named in the
            // globals leads to no worksheet.
            shown_ = (le16(found.data, 0) & 0x0400) != 0;
            break;
        case record::pane:
            need(found, 9);
            activePane_ = found.data[8];
            break;
        case record::selection: {
            need(found, 5);
            int column = le16(found.data, 3) + 1;
            // A split window has one selection per pane, and only the active pane's counts. This
            // relies on the PANE record coming before the SELECTION records; without one, the
            // initial value 3 applies. A column beyond the sheet is ignored here rather than
            // treated as damage.
            if (found.data[0] == activePane_ && column <= sheetColumns)
                activeCell_ = CellPosition{le16(found.data, 1) + 1, column};
            break;
        }
        case record::columnInfo: {
            need(found, 10);
            int first = le16(found.data, 0) + 1;
            // The last column is inclusive and may lie past the sheet: 0 to 256 in the file
            // becomes columns 1 to 256.
            int last = std::min<int>(le16(found.data, 2) + 1, sheetColumns);
            bool hidden = (le16(found.data, 8) & 0x0001) != 0;
            // Widths are stored in 1/256 of a character, so 2560 means 10. A hidden column is
            // represented by width 0.
            double width = hidden ? 0 : std::min(le16(found.data, 4) / 256.0, maximumColumnWidth);
            for (int column = first; column <= last; ++column) {
                sheet_.setColumnWidth(column, width);
                widthSet_[static_cast<std::size_t>(column - 1)] = true;
            }
            break;
        }
        case record::standardWidth:
            need(found, 2);
            standardWidth_ = std::min(le16(found.data, 0) / 256.0, maximumColumnWidth);
            break;
        default:
            break;
        }
    }

    // The formula's last result becomes the cell's value; the formula
    // itself is kept with the records that belong to it, to be written
    // back while the value stays.
    void takeFormula(const Record& found, RecordCursor& cursor) {
        CellPosition at = formatted(found, 0, 4);
        KeptFormula formula;
        formula.records.push_back(
            {found.type, std::vector<std::uint8_t>(found.data.begin(), found.data.end())});
        // Set when the result is a text whose characters are still to come in a STRING record.
        bool textInString = false;
        // The result takes bytes 6 to 13. Its last two are 0xFFFF when it is not a number; byte 6
        // then gives the kind and byte 8 the value.
        if (le16(found.data, 12) != 0xFFFF) {
            sheet_.setValue(at, CellValue::number(biff::leDouble(found.data, 6)));
        } else {
            switch (found.data[6]) {
            case 0: // a text, in the STRING record that follows
                sheet_.setValue(at, CellValue::text(com::SharedText()));
                textInString = true;
                break;
            case 1:
                sheet_.setValue(at, CellValue::boolean(found.data[8] != 0));
                break;
            case 2:
                sheet_.setValue(at, CellValue::error(fileError(found.data[8])));
                break;
            case 3:
                // An empty text, for which no STRING record is awaited.
                sheet_.setValue(at, CellValue::text(com::SharedText()));
                break;
            default:
                sheet_.setBlank(at);
                break;
            }
        }
        std::uint16_t type = 0;
        Record next;
        // Takes the records that belong to this formula in the order found. The first record of
        // another type stays for the main loop.
        while (cursor.peekType(type) && (type == record::sharedFormula || type == record::array ||
                                         type == record::table || type == record::string)) {
            cursor.next(next);
            if (type == record::string) {
                std::vector<Bytes> segments = biff::collectContinued(next, cursor);
                // A STRING record changes the value only if the result announced a text, but it is
                // kept with the formula either way.
                if (textInString) {
                    biff::ContinuedReader reader(segments);
                    sheet_.setValue(at, CellValue::text(reader.string(2)));
                }
                // The segments are stored again as one STRING record and its CONTINUE records,
                // with the same boundaries as in the file.
                for (std::size_t i = 0; i < segments.size(); ++i)
                    formula.records.push_back(
                        {i == 0 ? record::string : record::continuation,
                         std::vector<std::uint8_t>(segments[i].begin(), segments[i].end())});
                break;
            }
            keep(formula.records, next, cursor);
        }
        // Must come after the last setValue, because setting a value drops the formula kept for
        // that cell.
        sheet_.keepFormula(at, std::move(formula));
    }

    // Codes newer than the seven classic errors read as #N/A.
    static CellError fileError(std::uint8_t code) {
        return cellErrorFromFileCode(code).value_or(CellError::NotAvailable);
    }

    const Globals& globals_;
    Worksheet& sheet_;
    Workbook& workbook_;
    std::optional<CellPosition> activeCell_;
    // The pane whose selection counts in a window without a PANE record.
    std::uint8_t activePane_ = 3;
    std::optional<double> standardWidth_;
    // Marks columns with a width from a COLINFO record, hidden ones included, so that the standard
    // width does not replace it.
    std::array<bool, sheetColumns> widthSet_{};
    bool shown_ = false;
};

std::shared_ptr<Workbook> parseStream(Bytes stream, const std::u16string& name,
                                      const std::u16string& fullName) {
    Globals globals = readGlobals(stream);
    auto workbook = std::make_shared<Workbook>(name, fullName);
    workbook->setDate1904(globals.date1904);
    // Without the fifteen style formats and the cells' one the table is
    // not one to write back.
    if (globals.cellFormatNumbers.size() > defaultCellFormat)
        workbook->setKept(globals.kept);
    else if (!globals.cellFormatNumbers.empty())
        workbook->addNotKept("cell formats");

    // Each sheet's records run from its begin record to the next sheet's, so
    // that no byte is read twice however the positions are laid out.
    std::vector<std::uint32_t> starts;
    for (const auto& entry : globals.sheets)
        starts.push_back(entry.position);
    // Sorted by offset because tabs need not be stored in tab order. The search for the next start
    // below depends on it.
    std::sort(starts.begin(), starts.end());
    if (std::adjacent_find(starts.begin(), starts.end()) != starts.end())
        throw DamagedError("two sheets start at the same place");

    std::optional<std::size_t> activeIndex;
    std::optional<std::size_t> shownIndex;
    for (std::size_t tab = 0; tab < globals.sheets.size(); ++tab) {
        const SheetEntry& entry = globals.sheets[tab];
        // Keeps a sheet from reaching back into the globals or past the data.
        if (entry.position < globals.end || entry.position >= stream.size())
            throw DamagedError("sheet '" + com::utf8(entry.name) + "' starts outside the stream");
        // The next greater start ends this sheet. With starts 100, 900 and 500, the sheet at 100
        // ends at 500, and the one at 900 at the end of the stream.
        auto next = std::upper_bound(starts.begin(), starts.end(), entry.position);
        std::size_t end = next == starts.end() ? stream.size() : *next;
        // This cursor only checks the first record; SheetReader starts again at the same offset
        // and skips it.
        RecordCursor cursor(stream, entry.position, end);
        Record first;
        if (!cursor.next(first) || first.type != record::beginOfFile)
            throw DamagedError("sheet '" + com::utf8(entry.name) +
                               "' does not begin with a begin-of-file record");
        checkBeginning(first);
        if (le16(first.data, 2) != worksheetPart) {
            workbook->addNotKept("chart and macro sheets");
            continue;
        }
        if (workbook->isSheetNameTaken(entry.name))
            throw DamagedError("two sheets are named '" + com::utf8(entry.name) + "'");
        Worksheet& sheet = workbook->addSheet(entry.name);
        bool shown = SheetReader(globals, sheet, *workbook).read(stream, entry.position, end);
        // Skipped chart and macro tabs make this index differ from `tab`. If tab 0 is a chart, tab
        // 2 becomes worksheet 1.
        std::size_t index = workbook->sheetCount() - 1;
        if (globals.activeTab == tab)
            activeIndex = index;
        if (shown && !shownIndex)
            shownIndex = index;
    }
    if (workbook->sheetCount() == 0)
        throw UnsupportedError("it holds no worksheet");
    // The globals' active tab comes first, then the first sheet flagged as shown, then sheet 0.
    // The second applies, for instance, when the active tab is a chart sheet.
    workbook->setActiveSheet(activeIndex.value_or(shownIndex.value_or(0)));
    // Must stay last: filling the sheets marks the workbook as changed, though it still equals its
    // file.
    workbook->setSaved(true);
    return workbook;
}

std::string displayName(const std::u16string& fullName) {
    return "'" + com::utf8(fullName) + "'";
}

} // namespace

std::shared_ptr<Workbook> readWorkbookStream(std::span<const std::uint8_t> stream, const std::u16string& name,
                                             const std::u16string& fullName) {
    // Parsing errors carry only a reason; the file's name is added here, in one place for all of
    // them.
    try {
        return parseStream(stream, name, fullName);
    } catch (const DamagedError& error) {
        throw ExcelError("Cannot open " + displayName(fullName) + ": the file is damaged (" + error.what() +
                         ")");
    } catch (const UnsupportedError& error) {
        throw ExcelError("Cannot open " + displayName(fullName) + ": " + error.what());
    } catch (const std::bad_alloc&) {
        throw ExcelError("Cannot open " + displayName(fullName) + ": there is not enough memory to read it");
    }
}

std::shared_ptr<Workbook> readWorkbook(std::span<const std::uint8_t> file, const std::u16string& name,
                                       const std::u16string& fullName) {
    std::optional<std::vector<std::uint8_t>> stream;
    try {
        CompoundFile container(file);
        stream = container.stream("Workbook");
        if (!stream) {
            // The stream name tells the older formats apart, which gives a clearer reason than a
            // missing workbook stream.
            if (container.stream("Book"))
                throw ExcelError("it is in an Excel format older than Excel 97, which cannot be read");
            throw ExcelError("it holds no workbook stream");
        }
    } catch (const ExcelError& error) {
        // Also catches the two errors thrown just above, which is why their texts do not name the
        // file.
        throw ExcelError("Cannot open " + displayName(fullName) + ": " + error.what());
    } catch (const std::bad_alloc&) {
        throw ExcelError("Cannot open " + displayName(fullName) + ": there is not enough memory to read it");
    }
    // Called outside the try block, since its errors already name the file and would otherwise get
    // the opening words twice.
    return readWorkbookStream(*stream, name, fullName);
}

std::shared_ptr<Workbook> readWorkbookFile(const std::filesystem::path& file) {
    std::u16string fullName = com::utf16(file.string());
    std::string content;
    try {
        // The size limit is passed on to the read, so that a huge file is refused before parsing.
        content = servershared::readRegularFile(file, largestFile);
    } catch (const servershared::FileError& error) {
        throw ExcelError("Cannot open " + displayName(fullName) + ": " + error.what());
    }
    // Only a view of `content`, which must live until readWorkbook returns.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(content.data());
    return readWorkbook({bytes, content.size()}, com::utf16(file.filename().string()), fullName);
}

} // namespace excelserver
