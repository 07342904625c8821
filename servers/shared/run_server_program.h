#pragma once

#include "platform/com/local_server.h"
#include "servers/shared/server_program.h"

#include <functional>
#include <memory>
#include <span>

namespace servershared {

// What main needs to know of a server program.
struct ServerProgramStart {
    // The executable's name, as the application's name.
    const char* applicationName;
    // The classes --regserver and --unregserver register or remove.
    std::span<const com::ServerClass> classes;
    // Makes the object library's member names known to the call trace.
    void (*registerForTracing)();
    // Makes the program from main's arguments (once Qt has taken its own).
    std::function<std::unique_ptr<ServerProgram>(int argc, char** argv)> makeProgram;
};

// The whole of a server program's main: registration arguments, or the Qt
// application in an apartment running the program until it has ended.
int runServerProgram(int argc, char** argv, const ServerProgramStart& start);

} // namespace servershared
