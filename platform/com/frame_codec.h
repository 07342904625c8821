#pragma once

#include "platform/com/messages.h"
#include "platform/com/object_reference.h"
#include "platform/com/wire_bytes.h"
#include "platform/com/wire_format.h"

#include <cstdint>
#include <span>
#include <vector>

namespace com::wire {

// A whole frame, header included. Throws FrameError (having taken back any
// reference it exported) when a value cannot travel: a kind that has no
// wire form, a reference inside an array, too deep, too many items, too
// large.
Bytes encodeFrame(const Message& message, std::uint32_t callId, ObjectMarshaler& marshaler);
// The same, written into `frame` in place of what it held, in the room it
// already has where that is enough.
void encodeFrameInto(Bytes& frame, const Message& message, std::uint32_t callId, ObjectMarshaler& marshaler);
// The same, written after the frames `frames` already holds; on a failure
// they are left as they were.
void appendFrame(Bytes& frames, const Message& message, std::uint32_t callId, ObjectMarshaler& marshaler);

// The body of a frame whose header has been read; throws FrameError for
// anything malformed.
Message decodeBody(const FrameHeader& header, std::span<const std::uint8_t> body, ObjectMarshaler& marshaler);

} // namespace com::wire
