#include "platform/com/server_process.h"

#include "platform/com/local_server.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace com::remote {

namespace {

HRESULT statusOfSpawn(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return ERROR_FILE_NOT_FOUND_HR;
    case EACCES:
    case EPERM:
        return E_ACCESSDENIED;
    case ENOEXEC:
    case ELIBBAD:
        return ERROR_BAD_EXE_FORMAT_HR;
    case ENOMEM:
    case EAGAIN:
        return E_OUTOFMEMORY;
    default:
        return CO_E_SERVER_EXEC_FAILURE;
    }
}

// Keeps the server's end of the pair off the descriptor it is to be
// moved onto (a dup onto itself would leave it closed on exec).
UniqueFd awayFromActivationDescriptor(UniqueFd descriptor) {
    if (descriptor.get() != ACTIVATION_DESCRIPTOR)
        return descriptor;
    return UniqueFd(::fcntl(descriptor.get(), F_DUPFD_CLOEXEC, ACTIVATION_DESCRIPTOR + 1));
}

} // namespace

HRESULT startServer(const std::filesystem::path& executable, StartedServer* started) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return E_OUTOFMEMORY;
    UniqueFd ours(ends[0]);
    UniqueFd theirs = awayFromActivationDescriptor(UniqueFd(ends[1]));
    if (!theirs)
        return E_OUTOFMEMORY;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_adddup2(&actions, theirs.get(), ACTIVATION_DESCRIPTOR);
    posix_spawn_file_actions_addclosefrom_np(&actions, ACTIVATION_DESCRIPTOR + 1);
    // A session of its own: the server outlives this process and its
    // terminal. Signals start as a fresh program expects them.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string path = executable.string();
    std::string embedding = "-Embedding";
    char* arguments[] = {path.data(), embedding.data(), nullptr};
    pid_t pid = 0;
    int error = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        return statusOfSpawn(error);
    started->pid = pid;
    started->socket = std::move(ours);
    return S_OK;
}

void killServer(int pid) {
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

void reapServer(int pid) {
    UniqueFd handle(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    if (handle) {
        pollfd entry{handle.get(), POLLIN, 0};
        while (::poll(&entry, 1, 1000) < 0 && errno == EINTR) {
        }
    }
    if (::waitpid(pid, nullptr, WNOHANG) == 0)
        killServer(pid);
}

} // namespace com::remote
