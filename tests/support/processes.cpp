/*
 * Answers questions about other processes from what Linux shows of them. Listing, sockets, mapped
 * files and memory are read from /proc, while waiting for an end and testing for life use a pidfd.
 * Processes may vanish during a scan, so a failed read counts as nothing found.
 */
#include "tests/support/processes.h"

#include "platform/com/unique_fd.h"

#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

std::vector<int> childProcesses(int parent, std::string_view name, bool ended) {
    std::vector<int> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string pid = entry.path().filename();
        // Only the folders with all-digit names in /proc are processes.
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // pid (comm) state ppid ...
        const auto open = line.find('(');
        // The name may itself hold spaces and parentheses, so its end is the last ')': in "12 (a)
        // b) S 7" the name is "a) b", the state S and the parent 7.
        const auto close = line.rfind(')');
        // Also skips a process that ended before its stat was read, which leaves the line empty;
        // the length check keeps substr below from throwing.
        if (open == std::string::npos || close == std::string::npos || close + 2 > line.size())
            continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        int parentPid = 0;
        rest >> state >> parentPid;
        if (parentPid == parent && (name.empty() || line.substr(open + 1, close - open - 1) == name) &&
            (state == 'Z') == ended)
            found.push_back(std::stoi(pid));
    }
    return found;
}

bool waitForExit(int pid, int milliseconds) {
    com::UniqueFd handle(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    if (!handle)
        return true;
    // A pidfd becomes readable when its process ends, even before it is reaped; poll returns 0 if
    // the time runs out first.
    pollfd entry{handle.get(), POLLIN, 0};
    return ::poll(&entry, 1, milliseconds) > 0;
}

bool isRunning(int pid) {
    com::UniqueFd handle(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    if (!handle)
        return false;
    pollfd entry{handle.get(), POLLIN, 0};
    // A zero timeout only looks: 0 means the end has not been signalled, so the process lives.
    return ::poll(&entry, 1, 0) == 0;
}

int socketCount(int pid) {
    int count = 0;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::error_code unreadable;
        // Descriptors of sockets link to text like "socket:[4711]". One closed meanwhile yields an
        // empty path and is not counted.
        if (std::filesystem::read_symlink(entry.path(), unreadable).string().rfind("socket:", 0) == 0)
            ++count;
    }
    return count;
}

bool hasMapped(int pid, std::string_view name) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const std::size_t slash = line.rfind('/');
        // Compares the start of the file name only, so "libm.so" also finds "/usr/lib/libm.so.6".
        if (slash != std::string::npos && std::string_view(line).substr(slash + 1).rfind(name, 0) == 0)
            return true;
    }
    return false;
}

long residentBytes(int pid) {
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    // statm counts in pages: 1000 pages of 4096 bytes give 4096000.
    return resident * ::sysconf(_SC_PAGESIZE);
}

} // namespace testsupport
