#pragma once

#include <string_view>
#include <vector>

namespace testsupport {

// The children of `parent` named `name` (any name when empty): the live
// ones, or those that have ended and wait to be reaped.
std::vector<int> childProcesses(int parent, std::string_view name = {}, bool ended = false);

// Waits, at most `milliseconds`, for a process to end; true when it has
// (or there is no such process).
bool waitForExit(int pid, int milliseconds);

// True while the process lives (one that has ended and waits to be reaped
// no longer does).
bool isRunning(int pid);

// How many sockets the process holds open.
int socketCount(int pid);
// Whether the process has a file whose name begins with `name` mapped (a
// library it has loaded).
bool hasMapped(int pid, std::string_view name);

// The process's resident memory in bytes.
long residentBytes(int pid);

} // namespace testsupport
