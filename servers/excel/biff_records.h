#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

// The record layer of a BIFF8 workbook stream: records of a type, a length
// and their data; long data continued in CONTINUE records; strings of
// 8-bit or 16-bit characters.
namespace excelserver::biff {

using Bytes = std::span<const std::uint8_t>;

// The stream's content does not make sense; the message says where.
class DamagedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace record {
inline constexpr std::uint16_t formula = 0x0006;
inline constexpr std::uint16_t endOfFile = 0x000A;
inline constexpr std::uint16_t selection = 0x001D;
inline constexpr std::uint16_t dateMode = 0x0022;
inline constexpr std::uint16_t filePass = 0x002F;
inline constexpr std::uint16_t font = 0x0031;
inline constexpr std::uint16_t continuation = 0x003C;
inline constexpr std::uint16_t window1 = 0x003D;
inline constexpr std::uint16_t pane = 0x0041;
inline constexpr std::uint16_t codePage = 0x0042;
inline constexpr std::uint16_t columnInfo = 0x007D;
inline constexpr std::uint16_t boundSheet = 0x0085;
inline constexpr std::uint16_t standardWidth = 0x0099;
inline constexpr std::uint16_t multipleRk = 0x00BD;
inline constexpr std::uint16_t multipleBlank = 0x00BE;
inline constexpr std::uint16_t extendedFormat = 0x00E0;
inline constexpr std::uint16_t sharedStrings = 0x00FC;
inline constexpr std::uint16_t labelSst = 0x00FD;
inline constexpr std::uint16_t dimensions = 0x0200;
inline constexpr std::uint16_t blank = 0x0201;
inline constexpr std::uint16_t number = 0x0203;
inline constexpr std::uint16_t label = 0x0204;
inline constexpr std::uint16_t boolErr = 0x0205;
inline constexpr std::uint16_t string = 0x0207;
inline constexpr std::uint16_t window2 = 0x023E;
inline constexpr std::uint16_t rk = 0x027E;
inline constexpr std::uint16_t style = 0x0293;
inline constexpr std::uint16_t beginOfFile = 0x0809;
inline constexpr std::uint16_t note = 0x001C;
inline constexpr std::uint16_t externSheet = 0x0017;
inline constexpr std::uint16_t name = 0x0018;
inline constexpr std::uint16_t externName = 0x0023;
inline constexpr std::uint16_t object = 0x005D;
inline constexpr std::uint16_t palette = 0x0092;
inline constexpr std::uint16_t mergedCells = 0x00E5;
inline constexpr std::uint16_t supportingBook = 0x01AE;
inline constexpr std::uint16_t conditionalFormat = 0x01B0;
inline constexpr std::uint16_t dataValidation = 0x01B2;
inline constexpr std::uint16_t hyperlink = 0x01B8;
inline constexpr std::uint16_t array = 0x0221;
inline constexpr std::uint16_t table = 0x0236;
inline constexpr std::uint16_t numberFormat = 0x041E;
inline constexpr std::uint16_t sharedFormula = 0x04BC;
inline constexpr std::uint16_t formatChecksum = 0x087C;
inline constexpr std::uint16_t extendedFormatExtension = 0x087D;
inline constexpr std::uint16_t styleExtension = 0x0892;
} // namespace record

struct Record {
    std::uint16_t type = 0;
    Bytes data;
    std::size_t offset = 0; // of its header in the stream
};

// Walks the records of one part of the stream.
class RecordCursor {
public:
    RecordCursor(Bytes stream, std::size_t begin, std::size_t end);

    // The next record, or false at the end of the part. A header or data
    // that runs past the end throws DamagedError.
    bool next(Record& record);
    // The type of the record that next() would give, if there is one.
    bool peekType(std::uint16_t& type) const;
    std::size_t position() const { return position_; }

private:
    Bytes stream_;
    std::size_t position_;
    std::size_t end_;
};

// Reads little-endian fields from a record's data and the CONTINUE records
// after it as one sequence. Where a string's characters are split between
// two records, the next one begins with a new option byte that says whether
// the rest has one or two bytes per character.
class ContinuedReader {
public:
    explicit ContinuedReader(std::span<const Bytes> segments);

    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    void skip(std::uint64_t count);
    bool atEnd() const;

    // A string as BIFF8 writes it: a count of characters in `countBytes`
    // (1 or 2) bytes, an option byte, optional rich-text and phonetic sizes,
    // the characters, then the rich-text runs and phonetic data, skipped.
    std::u16string string(int countBytes);

private:
    // Moves past finished segments; false when none is left.
    bool settle();
    std::size_t available() const { return segments_[segment_].size() - offset_; }

    std::span<const Bytes> segments_;
    std::size_t segment_ = 0;
    std::size_t offset_ = 0;
};

// The record's data together with the CONTINUE records that follow it; the
// cursor moves past them.
std::vector<Bytes> collectContinued(const Record& first, RecordCursor& cursor);

inline std::uint16_t le16(Bytes data, std::size_t at) {
    return static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8));
}
inline std::uint32_t le32(Bytes data, std::size_t at) {
    return static_cast<std::uint32_t>(data[at]) | (static_cast<std::uint32_t>(data[at + 1]) << 8) |
           (static_cast<std::uint32_t>(data[at + 2]) << 16) |
           (static_cast<std::uint32_t>(data[at + 3]) << 24);
}
double leDouble(Bytes data, std::size_t at);
// An RK number: a double or a 30-bit integer, optionally divided by 100.
double rkValue(std::uint32_t rk);

} // namespace excelserver::biff
