#pragma once

// Builds workbook streams record by record, for files that the writer of
// whole workbooks would never make: damaged ones and rare record forms.

#include "servers/excel/biff_records.h"
#include "servers/excel/biff_writer.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace excelservertest {

using excelserver::biff::RecordData;
namespace record = excelserver::biff::record;

inline RecordData beginning(std::uint16_t part, std::uint16_t version = 0x0600) {
    return RecordData().u16(version).u16(part).u16(0).u16(0).u32(0).u32(0);
}

// A cell record's position and format fields.
inline RecordData cellAt(int row, int column) {
    return RecordData()
        .u16(static_cast<std::uint16_t>(row - 1))
        .u16(static_cast<std::uint16_t>(column - 1))
        .u16(0x0F);
}

class StreamBuilder {
public:
    using Records = std::vector<std::pair<std::uint16_t, RecordData>>;

    // A record of the workbook's globals, after the begin record.
    StreamBuilder& global(std::uint16_t type, RecordData data) {
        globals_.emplace_back(type, std::move(data));
        return *this;
    }
    // A sheet with its records between its begin and end records.
    StreamBuilder& sheet(std::u16string name, Records records, std::uint16_t part = 0x0010) {
        sheets_.push_back({std::move(name), std::move(records), part});
        return *this;
    }

    std::vector<std::uint8_t> build() const {
        excelserver::biff::StreamWriter stream;
        stream.record(record::beginOfFile, beginning(0x0005));
        for (const auto& [type, data] : globals_)
            stream.record(type, data);
        std::vector<std::size_t> positionFields;
        for (const auto& sheet : sheets_) {
            positionFields.push_back(stream.size() + 4);
            stream.record(record::boundSheet,
                          RecordData().u32(0).u8(0).u8(sheet.part == 0x0010 ? 0 : 2).string(sheet.name, 1));
        }
        stream.record(record::endOfFile, RecordData());
        for (std::size_t i = 0; i < sheets_.size(); ++i) {
            stream.patch32(positionFields[i], static_cast<std::uint32_t>(stream.size()));
            stream.record(record::beginOfFile, beginning(sheets_[i].part));
            for (const auto& [type, data] : sheets_[i].records)
                stream.record(type, data);
            stream.record(record::endOfFile, RecordData());
        }
        return stream.bytes();
    }

private:
    struct Sheet {
        std::u16string name;
        Records records;
        std::uint16_t part;
    };
    Records globals_;
    std::vector<Sheet> sheets_;
};

} // namespace excelservertest
