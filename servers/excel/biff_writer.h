#pragma once

#include "servers/excel/workbook.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace excelserver {

namespace biff {

// The fields of one record, little-endian.
class RecordData {
public:
    RecordData& u8(std::uint8_t value);
    RecordData& u16(std::uint16_t value);
    RecordData& u32(std::uint32_t value);
    RecordData& f64(double value);
    RecordData& bytes(std::span<const std::uint8_t> data);
    // A string with its character count in `countBytes` (1 or 2) bytes and
    // its option byte; 8-bit characters when every one fits.
    RecordData& string(std::u16string_view text, int countBytes);
    std::span<const std::uint8_t> span() const { return data_; }
    std::size_t size() const { return data_.size(); }

private:
    std::vector<std::uint8_t> data_;
};

// A workbook stream being written record by record.
class StreamWriter {
public:
    // The longest data one record carries; longer data goes on in CONTINUE.
    static constexpr std::size_t maximumRecordData = 8224;

    void record(std::uint16_t type, std::span<const std::uint8_t> data);
    void record(std::uint16_t type, const RecordData& data) { record(type, data.span()); }
    std::size_t size() const { return bytes_.size(); }
    void patch32(std::size_t at, std::uint32_t value);
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace biff

// The BIFF8 workbook stream of a workbook: its sheets, cell values, column
// widths, active sheet and active cells, as the reader reads them back.
std::vector<std::uint8_t> writeWorkbookStream(const Workbook& workbook);

// An OLE2 compound file holding `stream` as its "Workbook" stream, written
// through libgsf.
std::vector<std::uint8_t> makeCompoundFile(std::span<const std::uint8_t> stream,
                                           std::string_view streamName = "Workbook");

} // namespace excelserver
