#include "platform/com/wire_bytes.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace com::wire {

// Fields are written and read in the host's order, which is little-endian.
static_assert(std::endian::native == std::endian::little);

void Writer::grow(std::size_t more) {
    // The room is not zeroed (see Bytes), so all the storage the vector has
    // is made room at once; the storage itself doubles.
    constexpr std::size_t FIRST_STORAGE = 256;
    const std::size_t wanted = used_ + more;
    if (out_.capacity() < wanted)
        out_.reserve(std::max({out_.capacity() * 2, wanted, FIRST_STORAGE}));
    out_.resize(out_.capacity());
    data_ = out_.data();
    capacity_ = out_.size();
}

void Writer::guid(const Guid& value) {
    u32(value.data1);
    u16(value.data2);
    u16(value.data3);
    append(value.data4.data(), value.data4.size());
}

void Writer::string(std::u16string_view text) {
    u32(static_cast<std::uint32_t>(text.size()));
    append(text.data(), text.size() * 2);
}

void Reader::truncated() {
    throw FrameError("frame ends inside a field");
}

Guid Reader::guid() {
    Guid value;
    value.data1 = u32();
    value.data2 = u16();
    value.data3 = u16();
    std::memcpy(value.data4.data(), take(8), 8);
    return value;
}

std::u16string Reader::textOf(std::span<const std::uint8_t> units) {
    std::u16string text(units.size() / 2, u'\0');
    std::memcpy(text.data(), units.data(), units.size());
    return text;
}

std::u16string Reader::string() {
    return textOf(stringBytes());
}

void Reader::badCount(std::uint32_t value, std::size_t limit, const char* what) {
    if (value > limit)
        throw FrameError(std::string("too many items in ") + what);
    throw FrameError(std::string("frame too short for its ") + what);
}

void Reader::expectEnd() const {
    if (remaining() != 0)
        throw FrameError("frame has " + std::to_string(remaining()) + " bytes past its end");
}

} // namespace com::wire
