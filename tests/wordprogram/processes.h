#pragma once

#include <string_view>
#include <vector>

namespace wordprogramtest {

// The live processes named `name` whose parent is `parent`.
std::vector<int> childProcesses(int parent, std::string_view name);
// The Word this process started last; 0 when there is none.
int startedWord();
// Waits, at most `milliseconds`, for a process to end; true when it has.
bool waitForExit(int pid, int milliseconds);
bool isRunning(int pid);
// How many sockets the process holds open.
int socketCount(int pid);
// The process's resident memory in bytes.
long residentBytes(int pid);

} // namespace wordprogramtest
