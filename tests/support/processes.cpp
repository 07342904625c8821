#include "tests/support/processes.h"

#include "platform/com/unique_fd.h"

#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

bool waitForExit(int pid, int milliseconds) {
    com::UniqueFd handle(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    if (!handle)
        return true;
    pollfd entry{handle.get(), POLLIN, 0};
    return ::poll(&entry, 1, milliseconds) > 0;
}

bool isRunning(int pid) {
    com::UniqueFd handle(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    if (!handle)
        return false;
    pollfd entry{handle.get(), POLLIN, 0};
    return ::poll(&entry, 1, 0) == 0;
}

int socketCount(int pid) {
    int count = 0;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::error_code unreadable;
        if (std::filesystem::read_symlink(entry.path(), unreadable).string().rfind("socket:", 0) == 0)
            ++count;
    }
    return count;
}

} // namespace testsupport
