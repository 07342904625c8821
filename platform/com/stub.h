#pragma once

#include "platform/com/frame.h"

#include <cstdint>

namespace com::remote {

class Connection;

// Serves one request that came on `connection` from the objects this side
// exports there, and sends its reply. A request that names an object the
// peer holds no reference to throws wire::FrameError.
void serveRequest(Connection& connection, std::uint32_t callId, wire::Message&& request);

// What an interface of a local object is, for a peer's proxy.
wire::Shape shapeOf(IUnknown* object, const Guid& iid, HRESULT& status);

// The standard interfaces an object answers, told along with its first
// reference so that a proxy need not ask for them.
std::uint8_t standardShapes(IUnknown* object);

} // namespace com::remote
