/*
 * Creates file system conditions that tests cannot get from ordinary files: another account, links
 * that account owns, a disk that fills up and reads that hang. A second user or a small disk that
 * cannot be set up leaves its reason in whyNot instead of throwing, and the destructors act only
 * when setup was completed. endsWithin times work on a second thread and then frees it through a
 * callback, a job that releaseReaderOf can do for a reader waiting on a pipe.
 */
#include "file_hazards.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <pwd.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace filehazards {

namespace {

// Runs a program to its end; its exit status, or -1 when it cannot start.
int run(std::vector<std::string> arguments) {
    // These pointers lead into the by-value arguments, which stay alive until the child has been
    // started.
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal also gives -1, which runRetrying does not retry.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// useradd and userdel wait for the user database's lock, which tests
// running beside this one may hold a moment.
int runRetrying(const std::vector<std::string>& arguments) {
    int status = -1;
    // Pauses add up to about two seconds at most.
    for (int attempt = 0; attempt < 20; ++attempt) {
        status = run(arguments);
        if (status == 0 || status == -1)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return status;
}

} // namespace

// The process id keeps test processes running at the same time from choosing the same name.
OtherUser::OtherUser() : name_("qtest" + std::to_string(::getpid())) {
    if (::geteuid() != 0) {
        whyNot = "making a second user needs root, and this test runs as user " + std::to_string(::geteuid());
        return;
    }
    if (runRetrying(
            {"useradd", "--no-create-home", "--no-user-group", "--shell", "/usr/sbin/nologin", name_}) != 0) {
        whyNot = "useradd could not make the user " + name_;
        return;
    }
    // The entry is in storage owned by the C library, so the ids are copied out at once.
    const struct passwd* entry = ::getpwnam(name_.c_str());
    if (!entry) {
        whyNot = "the user " + name_ + " was made but cannot be found";
        return;
    }
    uid = entry->pw_uid;
    gid = entry->pw_gid;
    made_ = true;
}

OtherUser::~OtherUser() {
    if (made_)
        runRetrying({"userdel", name_});
}

// Mode 01777 lets everyone create files but only owners remove them. It is set by chmod because
// the umask would trim a mode given at creation.
std::filesystem::path makeSharedFolder(const std::filesystem::path& path) {
    std::filesystem::create_directory(path);
    ::chmod(path.c_str(), 01777);
    return path;
}

void makeLinkOf(uid_t owner, gid_t group, const std::filesystem::path& link,
                const std::filesystem::path& target) {
    std::filesystem::create_symlink(target, link);
    // lchown changes the link itself; chown would follow it to the target.
    if (::lchown(link.c_str(), owner, group) != 0)
        throw std::runtime_error("cannot give the link " + link.string() + " away: " + std::strerror(errno));
}

SmallDisk::SmallDisk(const std::filesystem::path& folder, std::size_t bytes) : folder_(folder) {
    std::filesystem::create_directories(folder);
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("quenlow-small-disk", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        whyNot = std::string("a small tmpfs cannot be mounted here: ") + std::strerror(errno);
        return;
    }
    mounted_ = true;
}

SmallDisk::~SmallDisk() {
    // Detaching works even while files on the disk are still open.
    if (mounted_)
        ::umount2(folder_.c_str(), MNT_DETACH);
}

bool endsWithin(std::chrono::milliseconds bound, const std::function<void()>& work,
                const std::function<void()>& release) {
    std::packaged_task<void()> task(work);
    std::future<void> done = task.get_future();
    std::thread worker(std::move(task));
    const bool inTime = done.wait_for(bound) == std::future_status::ready;
    // Release is repeated because one call may come before the worker has blocked.
    while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
        release();
    worker.join();
    // Rethrows whatever the work threw.
    done.get();
    return inTime;
}

void releaseReaderOf(const std::filesystem::path& pipe) {
    // Without blocking, this open fails when nobody is reading. Otherwise it wakes a reader
    // waiting in open, and closing then gives it end of file.
    const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0)
        ::close(writer);
}

} // namespace filehazards
