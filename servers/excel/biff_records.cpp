/*
 * Walks a byte stream as records, each a two-byte type, a two-byte length and that many bytes of
 * data, and decodes values from them. RecordCursor steps from record to record, collectContinued
 * gathers a record with the continuations that follow it, and ContinuedReader reads numbers and
 * strings across the borders as if the pieces were one block. Data that ends too early raises
 * DamagedError.
 */
#include "servers/excel/biff_records.h"

#include <bit>
#include <cstring>

namespace excelserver::biff {

namespace {
// The longest result, "0x" with 16 digits and the closing zero, takes 19 bytes of the buffer.
std::string hex(std::size_t value) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "0x%zX", value);
    return buffer;
}
} // namespace

// Both bounds are cut to the stream's size, so later reads below end_ stay inside it.
RecordCursor::RecordCursor(Bytes stream, std::size_t begin, std::size_t end)
    : stream_(stream), position_(std::min(begin, stream.size())), end_(std::min(end, stream.size())) {}

// Returns false at a clean end and throws when a header or its data is cut off. On a throw neither
// record nor the position has changed.
bool RecordCursor::next(Record& record) {
    if (position_ >= end_)
        return false;
    if (end_ - position_ < 4)
        throw DamagedError("a record header is cut off at offset " + hex(position_));
    std::uint16_t type = le16(stream_, position_);
    std::uint16_t length = le16(stream_, position_ + 2);
    // Compared by subtraction, after the check that 4 bytes are left, so the sum cannot overflow.
    // A record at offset 0 with length 8 needs 12 bytes and moves the position to 12.
    if (end_ - position_ - 4 < length)
        throw DamagedError("record " + hex(type) + " at offset " + hex(position_) + " runs past the end");
    record.type = type;
    record.data = stream_.subspan(position_ + 4, length);
    record.offset = position_;
    position_ += 4 + std::size_t{length};
    return true;
}

bool RecordCursor::peekType(std::uint16_t& type) const {
    // position_ lies past end_ when the cursor was made with begin after end; std::min keeps the
    // unsigned difference from wrapping. A cut-off header gives false here and is left for next to
    // report.
    if (end_ - std::min(position_, end_) < 4)
        return false;
    type = le16(stream_, position_);
    return true;
}

std::vector<Bytes> collectContinued(const Record& first, RecordCursor& cursor) {
    std::vector<Bytes> segments{first.data};
    std::uint16_t type = 0;
    Record continuation;
    // The type is looked at before the record is taken, so the first record of another type stays
    // in the cursor for the caller.
    while (cursor.peekType(type) && type == record::continuation && cursor.next(continuation))
        segments.push_back(continuation.data);
    return segments;
}

ContinuedReader::ContinuedReader(std::span<const Bytes> segments) : segments_(segments) {}

// Moves on past used-up and empty segments to the next unread byte; false means there is none.
// Reads call it first, so a value may begin in one record and end in the next.
bool ContinuedReader::settle() {
    while (segment_ < segments_.size() && offset_ >= segments_[segment_].size()) {
        ++segment_;
        offset_ = 0;
    }
    return segment_ < segments_.size();
}

// Being const, it cannot call settle and looks ahead instead; empty segments left at the end do
// not count as data.
bool ContinuedReader::atEnd() const {
    for (std::size_t i = segment_; i < segments_.size(); ++i)
        if ((i == segment_ ? segments_[i].size() - offset_ : segments_[i].size()) > 0)
            return false;
    return true;
}

std::uint8_t ContinuedReader::u8() {
    if (!settle())
        throw DamagedError("a record ends in the middle of its data");
    return segments_[segment_][offset_++];
}

std::uint16_t ContinuedReader::u16() {
    // The low byte is read in a statement of its own, because the order of two u8 calls within one
    // expression is not fixed.
    std::uint16_t low = u8();
    return static_cast<std::uint16_t>(low | (u8() << 8));
}

std::uint32_t ContinuedReader::u32() {
    std::uint32_t low = u16();
    return low | (static_cast<std::uint32_t>(u16()) << 16);
}

void ContinuedReader::skip(std::uint64_t count) {
    while (count > 0) {
        if (!settle())
            throw DamagedError("a record ends in the middle of its data");
        // Takes what the current segment still holds, up to count. With 10 to skip and 4 left, the
        // first round takes 4 and the next segments give the other 6.
        std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(count, available()));
        offset_ += part;
        count -= part;
    }
}

// Reads a character count of one or two bytes, an option byte, the optional run count and phonetic
// size, then the characters. Option bit 0x01 means two bytes a character; 0x08 and 0x04 say
// whether the two optional fields are there, and they must be read in this order. A count of 0
// ends the loop on its first round.
std::u16string ContinuedReader::string(int countBytes) {
    std::size_t count = countBytes == 1 ? u8() : u16();
    std::uint8_t options = u8();
    bool wide = (options & 0x01) != 0;
    std::uint16_t runs = (options & 0x08) ? u16() : 0;
    std::uint32_t phonetic = (options & 0x04) ? u32() : 0;
    std::u16string text(count, u'\0');
    std::size_t done = 0;
    while (true) {
        if (segment_ < segments_.size()) {
            const Bytes& data = segments_[segment_];
            std::size_t width = wide ? 2 : 1;
            // Whole characters that fit in this segment: 10 wanted at two bytes each with 6 bytes
            // left gives 3 now and 7 from the next record.
            std::size_t fits = std::min(count - done, (data.size() - offset_) / width);
            const std::uint8_t* at = data.data() + offset_;
            if (wide) {
                for (std::size_t i = 0; i < fits; ++i)
                    text[done + i] = static_cast<char16_t>(at[2 * i] | (at[2 * i + 1] << 8));
            } else {
                for (std::size_t i = 0; i < fits; ++i)
                    text[done + i] = static_cast<char16_t>(at[i]);
            }
            offset_ += fits * width;
            done += fits;
        }
        if (done == count)
            break;
        // The characters go on in the next record, which begins with its
        // own option byte.
        ++segment_;
        offset_ = 0;
        if (segment_ >= segments_.size() || segments_[segment_].empty())
            throw DamagedError("a string is longer than its records");
        // The width is taken anew, since a string may change between one and two bytes a character
        // at a record border.
        wide = (segments_[segment_][0] & 0x01) != 0;
        offset_ = 1;
    }
    // The formatting runs, 4 bytes each, and the phonetic data are passed over so that the next
    // read starts after the string: 3 runs and 10 phonetic bytes make 22. The sum is done in 64
    // bits so that it cannot overflow.
    skip(std::uint64_t{runs} * 4 + phonetic);
    return text;
}

// Builds the value from the highest byte down, so the result does not depend on the machine's byte
// order. The caller has to make sure that eight bytes follow at.
double leDouble(Bytes data, std::size_t at) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | data[at + static_cast<std::size_t>(i)];
    return std::bit_cast<double>(bits);
}

// Unpacks a number stored in 32 bits, whose two low bits say how: 0x02 marks an integer, 0x01 a
// value to be divided by 100. 0xC0E7 has both set; shifted right by two it is 12345, which gives
// 123.45.
double rkValue(std::uint32_t rk) {
    double value;
    if (rk & 0x02) {
        // The cast to signed comes before the shift so that the sign is kept: 0xFFFFFFFE gives -1.
        value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        // The other 30 bits are the top of a double whose lower bits are zero; 0x3FF00000 gives
        // 1.0.
        std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
        value = std::bit_cast<double>(bits);
    }
    return (rk & 0x01) ? value / 100 : value;
}

} // namespace excelserver::biff
