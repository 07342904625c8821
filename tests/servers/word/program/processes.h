#pragma once

#include "tests/support/processes.h"

#include <string_view>
#include <vector>

namespace wordprogramtest {

// The processes named `name` whose parent is `parent`: the live ones, or
// those that have ended and wait to be reaped.
std::vector<int> childProcesses(int parent, std::string_view name, bool ended = false);
// The Word this process started last; 0 when there is none.
int startedWord();
// Waits, at most `milliseconds`, for a process to end; true when it has.
using testsupport::waitForExit;
bool isRunning(int pid);
// How many sockets the process holds open.
using testsupport::socketCount;
// The process's resident memory in bytes.
long residentBytes(int pid);

} // namespace wordprogramtest
