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
// ERROR_BAD_EXE_FORMAT_HR when it cannot run.
HRESULT startServer(const std::filesystem::path& executable, StartedServer* started);

// Kills a server this process started (and its session's processes) and
// reaps it.
void killServer(int pid);

// Reaps a server that is ending by itself, waiting at most about a second
// before it kills it.
void reapServer(int pid);

} // namespace com::remote
