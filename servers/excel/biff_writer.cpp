/*
 * Turns a workbook into the bytes of a BIFF8 stream and wraps a stream in an OLE2 compound file.
 * RecordData gathers the fields of one record, and StreamWriter puts a header before them and
 * appends both to the stream. The sheets are written first into a stream of their own, which fills
 * the shared string table as their text cells pass through it. The global records follow in a
 * second stream, that table among them, and the sheets are appended to it. The sheet positions in
 * the globals are written as zero and patched once the globals' length is known.
 */
#include "servers/excel/biff_writer.h"

#include "servers/excel/biff_records.h"
#include "servers/excel/excel_error.h"

#include <bit>
#include <cmath>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>
#include <memory>
#include <stdexcept>
#include <unordered_map>

namespace excelserver {

namespace biff {

// Like the other field methods this returns the object itself, so a record can be built in one
// chained expression, even on a temporary passed straight to StreamWriter::record.
RecordData& RecordData::u8(std::uint8_t value) {
    data_.push_back(value);
    return *this;
}

// The low byte goes first. The wider fields are built on this one, so 0x12345678 given to u32
// comes out as 78 56 34 12.
RecordData& RecordData::u16(std::uint16_t value) {
    data_.push_back(static_cast<std::uint8_t>(value));
    data_.push_back(static_cast<std::uint8_t>(value >> 8));
    return *this;
}

RecordData& RecordData::u32(std::uint32_t value) {
    u16(static_cast<std::uint16_t>(value));
    return u16(static_cast<std::uint16_t>(value >> 16));
}

// The double's bit pattern is written as it is, low half first, so no value is rounded on the way.
RecordData& RecordData::f64(double value) {
    auto bits = std::bit_cast<std::uint64_t>(value);
    u32(static_cast<std::uint32_t>(bits));
    return u32(static_cast<std::uint32_t>(bits >> 32));
}

RecordData& RecordData::bytes(std::span<const std::uint8_t> data) {
    data_.insert(data_.end(), data.begin(), data.end());
    return *this;
}

namespace {
// One character above 0xFF makes the whole string wide, since a single option byte covers all the
// characters written after it.
bool needsWide(std::u16string_view text) {
    for (char16_t c : text)
        if (c > 0xFF)
            return true;
    return false;
}

// Without `wide` the high byte is dropped, so callers pass the answer of needsWide for the whole
// text. A wide U+20AC becomes AC 20.
void appendCharacters(std::vector<std::uint8_t>& out, std::u16string_view text, bool wide) {
    for (char16_t c : text) {
        out.push_back(static_cast<std::uint8_t>(c));
        if (wide)
            out.push_back(static_cast<std::uint8_t>(c >> 8));
    }
}
} // namespace

// The count is of 16-bit units, not bytes, and has to fit its field: at most 255 with a
// `countBytes` of 1. "Ab" with a one-byte count becomes 02 00 41 62.
RecordData& RecordData::string(std::u16string_view text, int countBytes) {
    bool wide = needsWide(text);
    if (countBytes == 1)
        u8(static_cast<std::uint8_t>(text.size()));
    else
        u16(static_cast<std::uint16_t>(text.size()));
    u8(wide ? 1 : 0);
    appendCharacters(data_, text, wide);
    return *this;
}

// The header is the type and the data's length, two bytes each, which is why longer data is
// refused; the check comes before anything is appended. Keeping to maximumRecordData is left to
// the caller, as SharedStringsWriter does when it splits its data.
void StreamWriter::record(std::uint16_t type, std::span<const std::uint8_t> data) {
    if (data.size() > 0xFFFF)
        throw std::length_error("a record longer than 65535 bytes");
    RecordData header;
    header.u16(type).u16(static_cast<std::uint16_t>(data.size()));
    bytes_.insert(bytes_.end(), header.span().begin(), header.span().end());
    bytes_.insert(bytes_.end(), data.begin(), data.end());
}

// Overwrites four bytes already written, low byte first, and leaves the stream's length alone. The
// bytes must exist: at() throws std::out_of_range for a position past the end.
void StreamWriter::patch32(std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes_.at(at + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace biff

namespace {

using biff::RecordData;
using biff::StreamWriter;
namespace record = biff::record;

// The data of the record that opens each part of the stream; `part` is 0x0005 for the globals and
// 0x0010 for a sheet.
RecordData beginning(std::uint16_t part) {
    RecordData data;
    data.u16(0x0600).u16(part).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x0006);
    return data;
}

// The shared strings, split over CONTINUE records as BIFF8 splits them: a
// string's characters cut by a record's end go on after a new option byte.
class SharedStringsWriter {
public:
    // Gives a text its place in the table, adding it at its first use. The texts a, b, a get 0, 1,
    // 0 and leave three references to two strings; write() puts out both counts, so this has to be
    // called once for each cell that refers to a string.
    std::uint32_t indexOf(const std::u16string& text) {
        ++references_;
        // The size is taken before the new string is added, so it is the index that string is
        // about to get.
        auto [found, added] = indices_.try_emplace(text, static_cast<std::uint32_t>(strings_.size()));
        if (added)
            strings_.push_back(&found->first);
        return found->second;
    }

    // Has to run after the last indexOf, because the counts and strings are put out as they stand.
    // Without strings it still writes one record holding two zero counts.
    void write(StreamWriter& stream) const {
        std::vector<std::vector<std::uint8_t>> records(1);
        RecordData counts;
        counts.u32(references_).u32(static_cast<std::uint32_t>(strings_.size()));
        records[0].assign(counts.span().begin(), counts.span().end());
        // Measures the record being filled at the moment of the call, so the result changes after
        // every append and after a new record is started.
        auto room = [&] { return StreamWriter::maximumRecordData - records.back().size(); };
        for (const std::u16string* text : strings_) {
            bool wide = biff::needsWide(*text);
            std::size_t width = wide ? 2 : 1;
            // The count and option byte may not be cut apart, and at least one character should
            // follow them in the same record. With less room than that the string starts in a new
            // record, where its own header comes first and no extra option byte is needed.
            if (room() < 3 + width)
                records.emplace_back();
            RecordData header;
            header.u16(static_cast<std::uint16_t>(text->size())).u8(wide ? 1 : 0);
            records.back().insert(records.back().end(), header.span().begin(), header.span().end());
            std::u16string_view rest = *text;
            while (true) {
                // The division rounds down, so a wide character is never cut in half; an odd last
                // byte of room stays unused. A first string of 10000 narrow characters finds 8
                // bytes of counts and 3 of header in the record, puts 8213 characters there and
                // the other 1787 in the next.
                std::size_t fits = std::min(rest.size(), room() / width);
                biff::appendCharacters(records.back(), rest.substr(0, fits), wide);
                rest.remove_prefix(fits);
                if (rest.empty())
                    break;
                records.emplace_back();
                // The repeated option byte uses up one byte of the new record's room. The width
                // stays the same for the whole string.
                records.back().push_back(wide ? 1 : 0);
            }
        }
        stream.record(record::sharedStrings, records[0]);
        for (std::size_t i = 1; i < records.size(); ++i)
            stream.record(record::continuation, records[i]);
    }

private:
    // The map owns the texts and `strings_` points at its keys in order of index. Rehashing an
    // unordered_map does not move its keys, so the pointers hold as long as no entry is erased.
    std::unordered_map<std::u16string, std::uint32_t> indices_;
    std::vector<const std::u16string*> strings_;
    std::uint32_t references_ = 0;
};

// The RK form of a number when it has one that keeps it exactly.
std::optional<std::uint32_t> rkOf(double value) {
    // The integer form keeps a signed 30-bit number above two flag bits, of which 0x02 marks an
    // integer; hence the limit of 2 to the 29th. 5 becomes 5 * 4 + 2 = 22.
    if (std::floor(value) == value && std::fabs(value) < (1 << 29))
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(value) << 2) | 0x02u;
    auto bits = std::bit_cast<std::uint64_t>(value);
    if ((bits & 0xFFFFFFFFu) == 0 && !std::isnan(value))
        return static_cast<std::uint32_t>(bits >> 32) & 0xFFFFFFFCu;
    return std::nullopt;
}

// The error's numeric value is the index, so the table must follow the order of CellError, and an
// error added there needs an entry here.
std::uint8_t fileCodeOf(CellError error) {
    constexpr std::uint8_t codes[] = {0x00, 0x07, 0x0F, 0x17, 0x1D, 0x24, 0x2A};
    return codes[static_cast<std::size_t>(error)];
}

// The smallest table of fonts and cell formats that spreadsheet programs
// expect: the fonts 0 to 4 (4 is never used), the fifteen style formats,
// the one cell format every cell refers to (15) and the Normal style.
void writeFormats(StreamWriter& stream) {
    for (int font = 0; font < 5; ++font) {
        RecordData data;
        data.u16(200).u16(0).u16(0x7FFF).u16(400).u16(0).u8(0).u8(0).u8(0).u8(0).string(u"Arial", 1);
        stream.record(record::font, data);
    }
    auto format = [&](std::uint16_t typeAndParent) {
        RecordData data;
        data.u16(0).u16(0).u16(typeAndParent).u8(0x20).u8(0).u8(0).u8(0);
        data.u32(0).u32(0).u16(0x20C0);
        stream.record(record::extendedFormat, data);
    };
    // A format's number is its place among these records. The fifteen style formats take 0 to 14,
    // which gives the cells' format 15; adding or dropping one would shift it.
    for (int style = 0; style < 15; ++style)
        format(0xFFF5); // a style format: locked, no parent
    format(0x0001);     // the cells' format: locked, after style 0
    stream.record(record::style, RecordData().u16(0x8000).u8(0).u8(0xFF));
}

void writeKept(StreamWriter& stream, const std::vector<KeptRecord>& records) {
    for (const KeptRecord& kept : records)
        stream.record(kept.type, kept.data);
}

// The cell format a cell is written with: its own where the workbook's
// table is written back and has it, else the one every cell has.
std::uint16_t cellFormatOf(const Workbook* workbook, std::uint16_t format) {
    // The same keepsFormats() test decides in writeWorkbookStream which table is written. The two
    // must agree, or cells would refer to formats that the stream does not hold.
    if (workbook && workbook->keepsFormats() && format < workbook->kept().numberFormats.size())
        return format;
    return defaultCellFormat;
}

// A kept formula as it was read, in the cell's format of today.
void writeFormula(StreamWriter& stream, const KeptFormula& formula, std::uint16_t format) {
    // Works on a copy, so the workbook's kept record stays unchanged. The format number sits at
    // bytes 4 and 5, after the two-byte row and column; the formula must have at least one record,
    // and its first must reach that far.
    std::vector<std::uint8_t> first = formula.records.front().data;
    first[4] = static_cast<std::uint8_t>(format);
    first[5] = static_cast<std::uint8_t>(format >> 8);
    stream.record(record::formula, first);
    for (std::size_t i = 1; i < formula.records.size(); ++i)
        stream.record(formula.records[i].type, formula.records[i].data);
}

void writeSheet(StreamWriter& stream, const Worksheet& sheet, bool active, SharedStringsWriter& strings) {
    stream.record(record::beginOfFile, beginning(0x0010));
    // A sheet without cells gets last row and column 0, so all four bounds below come out as zero.
    CellArea used = sheet.usedArea().value_or(CellArea{1, 1, 0, 0});
    RecordData dimensions;
    // The first row is counted from 0 and the last is one past the end, which equals the last row
    // counted from 1: rows 2 to 5 are written as 1 and 5. Rows need 32 bits because the bound can
    // be 65536.
    dimensions.u32(static_cast<std::uint32_t>(used.firstRow - 1))
        .u32(static_cast<std::uint32_t>(used.lastRow));
    dimensions.u16(static_cast<std::uint16_t>(used.firstColumn - 1))
        .u16(static_cast<std::uint16_t>(used.lastColumn));
    stream.record(record::dimensions, dimensions.u16(0));
    for (int column = 1; column <= sheetColumns; ++column) {
        if (sheet.columnWidth(column) == standardColumnWidth)
            continue;
        RecordData info;
        // Widths are stored in 1/256 of a character: 8.5 becomes 2176. Columns of standard width
        // get no record.
        auto width = static_cast<std::uint16_t>(std::lround(sheet.columnWidth(column) * 256));
        info.u16(static_cast<std::uint16_t>(column - 1)).u16(static_cast<std::uint16_t>(column - 1));
        info.u16(width).u16(0x0F).u16(0).u16(0);
        stream.record(record::columnInfo, info);
    }
    sheet.forEachCell(CellArea::wholeSheet(), [&](CellPosition position, const Cell& cell) {
        const std::uint16_t format = cellFormatOf(sheet.workbook(), cell.format);
        // A formula that can be written back goes out as its kept records, and the return keeps
        // the cell from being written a second time as a plain value.
        if (sheet.canWriteFormula(position)) {
            writeFormula(stream, *sheet.keptFormula(position), format);
            return;
        }
        RecordData data;
        // Every plain cell record starts with the row and column counted from 0 and the format;
        // the switch adds what its kind needs. An empty cell adds nothing and so carries only its
        // format.
        data.u16(static_cast<std::uint16_t>(position.row - 1))
            .u16(static_cast<std::uint16_t>(position.column - 1));
        data.u16(format);
        const CellValue value = sheet.value(position);
        switch (value.kind()) {
        case CellValue::Kind::Empty:
            stream.record(record::blank, data);
            break;
        case CellValue::Kind::Number:
            if (auto rk = rkOf(value.number())) {
                stream.record(record::rk, data.u32(*rk));
            } else {
                stream.record(record::number, data.f64(value.number()));
            }
            break;
        case CellValue::Kind::Text:
            stream.record(record::labelSst, data.u32(strings.indexOf(value.text())));
            break;
        case CellValue::Kind::Boolean:
            // The second byte tells the two uses of this record apart: 0 for a boolean, 1 for an
            // error code.
            stream.record(record::boolErr, data.u8(value.boolean() ? 1 : 0).u8(0));
            break;
        case CellValue::Kind::Error:
            stream.record(record::boolErr, data.u8(fileCodeOf(value.error())).u8(1));
            break;
        }
    });
    RecordData window;
    window.u16(static_cast<std::uint16_t>(0x06B6 | (active ? 0x0600 : 0)))
        .u16(0)
        .u16(0)
        .u32(0x40)
        .u16(0)
        .u16(0);
    window.u32(0);
    stream.record(record::window2, window);
    CellPosition activeCell = sheet.activeCell();
    RecordData selection;
    // The active cell is written twice, as the cursor and as the only selected range. The range's
    // columns have one byte each, enough for 0 to 255.
    selection.u8(3).u16(static_cast<std::uint16_t>(activeCell.row - 1));
    selection.u16(static_cast<std::uint16_t>(activeCell.column - 1)).u16(0).u16(1);
    selection.u16(static_cast<std::uint16_t>(activeCell.row - 1))
        .u16(static_cast<std::uint16_t>(activeCell.row - 1));
    selection.u8(static_cast<std::uint8_t>(activeCell.column - 1))
        .u8(static_cast<std::uint8_t>(activeCell.column - 1));
    stream.record(record::selection, selection);
    stream.record(record::endOfFile, std::span<const std::uint8_t>());
}

} // namespace

std::vector<std::uint8_t> writeWorkbookStream(const Workbook& workbook) {
    // The sheets go first into a stream of their own: the shared strings
    // they use are known only then, and they must come before them.
    SharedStringsWriter strings;
    StreamWriter sheets;
    // Where each sheet begins within `sheets`, not yet within the finished stream.
    std::vector<std::size_t> sheetStarts;
    for (std::size_t i = 0; i < workbook.sheetCount(); ++i) {
        sheetStarts.push_back(sheets.size());
        writeSheet(sheets, *workbook.sheet(i), i == workbook.activeSheetIndex(), strings);
    }

    StreamWriter stream;
    stream.record(record::beginOfFile, beginning(0x0005));
    RecordData window;
    window.u16(0).u16(0).u16(0x3000).u16(0x2000).u16(0x38);
    window.u16(static_cast<std::uint16_t>(workbook.activeSheetIndex())).u16(0).u16(1).u16(0x0258);
    stream.record(record::window1, window);
    stream.record(record::dateMode, RecordData().u16(workbook.date1904() ? 1 : 0));
    stream.record(record::codePage, RecordData().u16(1200)); // UTF-16
    if (workbook.keepsFormats())
        writeKept(stream, workbook.kept().formats);
    else
        writeFormats(stream);
    std::vector<std::size_t> positionFields;
    for (std::size_t i = 0; i < workbook.sheetCount(); ++i) {
        // Taken before the record is appended, so size() is where its header will start; the 4
        // skips the header to the position field, the first of the data.
        positionFields.push_back(stream.size() + 4);
        RecordData entry;
        entry.u32(0).u8(0).u8(0).string(workbook.sheet(i)->name(), 1);
        stream.record(record::boundSheet, entry);
    }
    writeKept(stream, workbook.kept().references);
    strings.write(stream);
    stream.record(record::endOfFile, std::span<const std::uint8_t>());
    std::size_t globalsEnd = stream.size();
    // Positions count from the start of the whole stream. With globals of 900 bytes, a sheet that
    // starts at 400 in its own stream gets 1300. Nothing may be added to the globals after
    // `globalsEnd` is taken.
    for (std::size_t i = 0; i < positionFields.size(); ++i)
        stream.patch32(positionFields[i], static_cast<std::uint32_t>(globalsEnd + sheetStarts[i]));
    std::vector<std::uint8_t> bytes = stream.bytes();
    bytes.insert(bytes.end(), sheets.bytes().begin(), sheets.bytes().end());
    return bytes;
}

std::vector<std::uint8_t> makeCompoundFile(std::span<const std::uint8_t> stream,
                                           std::string_view streamName) {
    struct Release {
        void operator()(gpointer object) const {
            if (object)
                g_object_unref(object);
        }
    };
    std::unique_ptr<GsfOutput, Release> memory(gsf_output_memory_new());
    std::unique_ptr<GsfOutfile, Release> container(gsf_outfile_msole_new(memory.get()));
    std::string name(streamName);
    std::unique_ptr<GsfOutput, Release> child(gsf_outfile_new_child(container.get(), name.c_str(), FALSE));
    // The child is closed before its container, and closing the container completes the file in
    // `memory`, so the bytes are fetched only afterwards. A failure at any step throws.
    if (!child || !gsf_output_write(child.get(), stream.size(), stream.data()) ||
        !gsf_output_close(child.get()) || !gsf_output_close(GSF_OUTPUT(container.get())))
        throw ExcelError("the compound document could not be written");
    const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory.get()));
    auto size = static_cast<std::size_t>(gsf_output_size(memory.get()));
    // The bytes belong to `memory`, which is released on return, so they are copied out here.
    return std::vector<std::uint8_t>(bytes, bytes + size);
}

} // namespace excelserver
