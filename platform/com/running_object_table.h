#pragma once

#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/unknown.h"

#include <cstdint>

namespace com {

// The running-object table of the user: one entry per registration, kept
// as a listening socket in the user's runtime folder
// ($XDG_RUNTIME_DIR/quenlow-com, else /tmp/quenlow-com-<uid>, mode 0700 and
// owned by the user; a folder that fails either check is refused with
// E_ACCESSDENIED).

// Registers `object` as the running object of `clsid` and keeps a
// reference to it until revoked. Clients reach it through this thread's
// endpoint, so the registering thread must keep serving (LocalServer).
HRESULT RegisterActiveObject(IUnknown* object, const Guid& clsid, std::uint32_t* cookie);

// Removes this process's registration `cookie` (only that one).
HRESULT RevokeActiveObject(std::uint32_t cookie);

// The earliest live registration of `clsid`; MK_E_UNAVAILABLE when none is
// live. Entries left by a server that died are removed on the way, and a
// server that does not answer within the activation timeout is passed over.
HRESULT GetActiveObject(const Guid& clsid, IUnknown** object);

} // namespace com
