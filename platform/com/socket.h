#pragma once

#include "platform/com/hresult.h"
#include "platform/com/unique_fd.h"

#include <filesystem>
#include <optional>
#include <sys/types.h>

namespace com::remote {

// A listening Unix stream socket at `path` (non-blocking, closed on exec).
HRESULT listenAt(const std::filesystem::path& path, UniqueFd* socket);

// Connects to the socket at `path` (the connection is non-blocking).
// MK_E_UNAVAILABLE when no one listens there (the entry is stale),
// RPC_E_CALL_REJECTED when the listener takes no more connections now,
// E_ACCESSDENIED when the peer is another user.
HRESULT connectTo(const std::filesystem::path& path, UniqueFd* socket);

// The peer's process and whether it runs as this process's user, from the
// kernel's record of the peer's credentials.
struct PeerCredentials {
    pid_t pid = 0;
    bool sameUser = false;
};
std::optional<PeerCredentials> peerCredentials(int socket);

void makeNonBlocking(int descriptor);

} // namespace com::remote
