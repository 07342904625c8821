/*
 * Moves the 12-byte frame header between raw bytes and FrameHeader, with the fields at offsets 0,
 * 4, 6 and 8. Decoding throws on a short, foreign-version or oversized frame; encoding copies the
 * fields as given.
 */
#include "platform/com/wire_format.h"

#include "platform/com/wire_bytes.h"

#include <bit>
#include <cstring>

namespace com::wire {

FrameHeader decodeHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < HEADER_BYTES)
        throw FrameError("truncated frame header");
    Reader reader(bytes.first(HEADER_BYTES));
    FrameHeader header;
    header.bodyLength = reader.u32();
    header.version = reader.u16();
    header.kind = reader.u16();
    header.callId = reader.u32();
    // The version is judged before the length, so a peer of another version is reported as that
    // even when its length is also out of range.
    if (header.version != VERSION)
        throw FrameError("frame of version " + std::to_string(header.version) + ", not " +
                         std::to_string(VERSION));
    if (header.bodyLength > MAX_BODY_BYTES)
        throw FrameError("frame of " + std::to_string(header.bodyLength) + " bytes is too large");
    return header;
}

void encodeHeader(std::uint8_t* at, const FrameHeader& header) {
    // Little-endian, as the reader takes it.
    static_assert(std::endian::native == std::endian::little);
    std::memcpy(at, &header.bodyLength, 4);
    std::memcpy(at + 4, &header.version, 2);
    std::memcpy(at + 6, &header.kind, 2);
    std::memcpy(at + 8, &header.callId, 4);
}

} // namespace com::wire
