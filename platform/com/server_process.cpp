#include "platform/com/server_process.h"

#include "platform/com/local_server.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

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

void waitFor(int pid) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

struct ProcessEntry {
    int pid = 0;
    int parent = 0;
    int group = 0;
    int session = 0;
};

std::vector<ProcessEntry> processes() {
    std::vector<ProcessEntry> found;
    DIR* folder = ::opendir("/proc");
    if (!folder)
        return found;
    while (dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        std::string path = std::string("/proc/") + entry->d_name + "/stat";
        UniqueFd handle(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (!handle)
            continue;
        char text[1024];
        ssize_t count = ::read(handle.get(), text, sizeof text - 1);
        if (count <= 0)
            continue;
        text[count] = '\0';
        // The command name in parentheses may hold anything, ')' too.
        const char* close = std::strrchr(text, ')');
        ProcessEntry process;
        char state = 0;
        if (close && std::sscanf(close + 1, " %c %d %d %d", &state, &process.parent, &process.group,
                                 &process.session) == 4) {
            process.pid = std::atoi(entry->d_name);
            found.push_back(process);
        }
    }
    ::closedir(folder);
    return found;
}

// Ends a server and everything it started: the processes of its session
// and process group, and every process descended from it, a child that
// made a session of its own too. All are stopped first, so that none can
// fork out of reach while the tree is walked, then killed.
void endProcessTree(int pid) {
    std::set<int> stopped{pid};
    ::kill(pid, SIGSTOP);
    for (bool grew = true; grew;) {
        grew = false;
        for (const ProcessEntry& process : processes()) {
            bool belongs = process.session == pid || process.group == pid || stopped.count(process.parent);
            if (belongs && process.pid != ::getpid() && stopped.insert(process.pid).second) {
                ::kill(process.pid, SIGSTOP);
                grew = true;
            }
        }
    }
    ::kill(-pid, SIGKILL);
    for (int member : stopped)
        ::kill(member, SIGKILL);
}

// Reaps the servers this process started as soon as they end, on a thread
// of its own so that it happens while the process waits on nothing (a
// client idle in its event loop). It waits for those pids alone, each
// through its pidfd, so that the application's other children keep their
// exit status for whoever started them.
class ServerReaper {
public:
    // The process's reaper; a child forked from a process with one gets
    // its own, as the thread does not cross the fork.
    static ServerReaper& instance() {
        static std::mutex making;
        static ServerReaper* reaper = nullptr;
        std::lock_guard lock(making);
        if (!reaper || reaper->owner_ != ::getpid())
            reaper = new ServerReaper(); // lives as long as the process
        return *reaper;
    }

    void add(int pid) {
        std::lock_guard lock(mutex_);
        servers_[pid] = Server{UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))), false};
        wake();
    }

    // Takes a server out of the reaper's hands; false when it has been
    // reaped already (or was never one of ours). The caller then reaps it.
    bool claim(int pid) {
        std::lock_guard lock(mutex_);
        auto found = servers_.find(pid);
        if (found == servers_.end() || found->second.claimed)
            return false;
        found->second.claimed = true;
        wake();
        return true;
    }

    // A descriptor that becomes readable when the server ends.
    UniqueFd handleOf(int pid) {
        std::lock_guard lock(mutex_);
        auto found = servers_.find(pid);
        if (found == servers_.end() || found->second.claimed || !found->second.handle)
            return UniqueFd();
        return UniqueFd(::fcntl(found->second.handle.get(), F_DUPFD_CLOEXEC, 0));
    }

private:
    struct Server {
        UniqueFd handle; // pidfd; without one the server is looked at each second
        bool claimed = false;
    };

    ServerReaper() : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), owner_(::getpid()) {
        // Signals meant for the process go to its own threads, not this one.
        sigset_t all, previous;
        sigfillset(&all);
        ::pthread_sigmask(SIG_SETMASK, &all, &previous);
        try {
            std::thread([this] { run(); }).detach();
        } catch (const std::system_error&) {
            // Without a thread a server is reaped only when this process
            // kills it or waits for it.
        }
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }

    void wake() {
        std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(wake_.get(), &one, sizeof one);
    }

    void run() {
        for (;;) {
            std::vector<pollfd> entries{{wake_.get(), POLLIN, 0}};
            std::vector<int> pids;
            bool unwatched = !wake_;
            {
                std::lock_guard lock(mutex_);
                for (const auto& [pid, server] : servers_) {
                    if (server.claimed)
                        continue;
                    if (!server.handle)
                        unwatched = true;
                    entries.push_back({server.handle.get(), POLLIN, 0});
                    pids.push_back(pid);
                }
            }
            if (::poll(entries.data(), entries.size(), unwatched ? 1000 : -1) < 0 && errno != EINTR)
                return;
            std::lock_guard lock(mutex_);
            std::uint64_t count = 0;
            [[maybe_unused]] auto read = ::read(wake_.get(), &count, sizeof count);
            for (std::size_t i = 0; i < pids.size(); ++i) {
                auto found = servers_.find(pids[i]);
                if (found == servers_.end() || found->second.claimed)
                    continue;
                if ((entries[i + 1].revents || !found->second.handle) &&
                    ::waitpid(pids[i], nullptr, WNOHANG) != 0)
                    servers_.erase(found);
            }
            std::erase_if(servers_, [](const auto& entry) { return entry.second.claimed; });
        }
    }

    std::mutex mutex_;
    std::map<int, Server> servers_;
    UniqueFd wake_;
    int owner_;
};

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
    ServerReaper::instance().add(pid);
    started->pid = pid;
    started->socket = std::move(ours);
    return S_OK;
}

void killServer(int pid) {
    ServerReaper& reaper = ServerReaper::instance();
    if (!reaper.claim(pid))
        return;
    endProcessTree(pid);
    waitFor(pid);
}

void reapServer(int pid) {
    ServerReaper& reaper = ServerReaper::instance();
    if (UniqueFd handle = reaper.handleOf(pid)) {
        pollfd entry{handle.get(), POLLIN, 0};
        while (::poll(&entry, 1, 1000) < 0 && errno == EINTR) {
        }
    }
    if (!reaper.claim(pid))
        return;
    if (::waitpid(pid, nullptr, WNOHANG) != 0)
        return;
    endProcessTree(pid);
    waitFor(pid);
}

} // namespace com::remote
