#pragma once

#include "platform/com/hresult.h"
#include "platform/com/unique_fd.h"

#include <filesystem>

namespace com::remote {

struct StartedServer {
    int pid = 0;
    UniqueFd socket; // this side's end of the socket the server finds on ACTIVATION_DESCRIPTOR
};

// Starts `executable -Embedding` in a session of its own, with one end of a
// new socket pair on ACTIVATION_DESCRIPTOR and nothing else inherited but
// the standard streams. ERROR_FILE_NOT_FOUND_HR, E_ACCESSDENIED or
// ERROR_BAD_EXE_FORMAT_HR when it cannot run. The server is reaped as soon
// as it ends, whether or not this process is busy then; only the servers
// started here are waited for, never another child of the process.
HRESULT startServer(const std::filesystem::path& executable, StartedServer* started);

// Kills a server this process started, with its session's processes and
// every process descended from it, and reaps it. Nothing is signalled once
// the server has been reaped (its pid may be another's by then).
void killServer(int pid);

// Waits at most about a second for a server this process started to end
// by itself, then kills it as killServer does.
void reapServer(int pid);

} // namespace com::remote
