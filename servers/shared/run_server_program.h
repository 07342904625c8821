#pragma once

#include "platform/com/local_server.h"
#include "servers/shared/server_program.h"

#include <QCoreApplication>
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
    // Makes the program from main's arguments (once Qt has taken its own,
    // when a person started it).
    std::function<std::unique_ptr<ServerProgram>(int argc, char** argv)> makeProgram;
    // Starts the desktop (startDesktopApplication, or the same reached
    // through a part of the program loaded when first needed).
    std::function<std::unique_ptr<QCoreApplication>(int& argc, char** argv)> startDesktop;
};

// The whole of a server program's main: registration arguments, or the
// program in an apartment, served until it has ended. A program started
// by a person has its desktop from the start; one started by activation
// gets it when it first needs it.
int runServerProgram(int argc, char** argv, const ServerProgramStart& start);

} // namespace servershared
