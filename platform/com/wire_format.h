#pragma once

#include "platform/com/hresult.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace com::wire {

// Every frame starts with a fixed header, little-endian:
//   u32 body length | u16 version | u16 kind | u32 call id
// and its body follows. Anything a peer sends is checked against these
// bounds before it is believed.
inline constexpr std::uint16_t VERSION = 3;
inline constexpr std::size_t HEADER_BYTES = 12;
inline constexpr std::uint32_t MAX_BODY_BYTES = 64u << 20;
inline constexpr std::size_t MAX_NESTING = 16;
inline constexpr std::size_t MAX_DIMENSIONS = 16;
inline constexpr std::size_t MAX_ARGUMENTS = 256;
inline constexpr std::size_t MAX_NAMES = 256;

// A frame that cannot be understood; the connection it came on is closed.
// When it is raised while encoding, `status` is what the call fails with.
class FrameError : public std::runtime_error {
public:
    explicit FrameError(const std::string& what, HRESULT status = RPC_E_INVALID_DATA)
        : std::runtime_error(what), status_(status) {}
    HRESULT status() const { return status_; }

private:
    HRESULT status_;
};

struct FrameHeader {
    std::uint32_t bodyLength = 0;
    std::uint16_t version = VERSION;
    std::uint16_t kind = 0;
    std::uint32_t callId = 0;
};

// Reads and checks a header (version and length; the kind is checked by
// the body's decoder).
FrameHeader decodeHeader(std::span<const std::uint8_t> bytes);

// Writes a header at `at`, which holds HEADER_BYTES.
void encodeHeader(std::uint8_t* at, const FrameHeader& header);

} // namespace com::wire
