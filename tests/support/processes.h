#pragma once

namespace testsupport {

// Waits, at most `milliseconds`, for a process to end; true when it has
// (or there is no such process).
bool waitForExit(int pid, int milliseconds);

// True while the process lives (one that has ended and waits to be reaped
// no longer does).
bool isRunning(int pid);

// How many sockets the process holds open.
int socketCount(int pid);

} // namespace testsupport
