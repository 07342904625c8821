#pragma once

// What a server meets on a shared machine when it opens and saves files: a
// user besides this one, a shared folder as /tmp is, a disk that fills, and
// a file that never ends.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>

namespace filehazards {

// A user besides this one, made for the test and removed after it. Making
// one needs root; without it `made()` is false and `whyNot` says why.
class OtherUser {
public:
    OtherUser();
    ~OtherUser();
    OtherUser(const OtherUser&) = delete;
    OtherUser& operator=(const OtherUser&) = delete;

    bool made() const { return made_; }
    uid_t uid = 0;
    gid_t gid = 0;
    std::string whyNot;

private:
    std::string name_;
    bool made_ = false;
};

// A folder as /tmp is: sticky and writable by all, owned by this user.
std::filesystem::path makeSharedFolder(const std::filesystem::path& path);

// A link at `link` to `target` that belongs to `owner`.
void makeLinkOf(uid_t owner, gid_t group, const std::filesystem::path& link,
                const std::filesystem::path& target);

// A file system of `bytes` mounted on `folder` while it lives (a tmpfs).
// Mounting needs root; without it `mounted()` is false and `whyNot` says why.
class SmallDisk {
public:
    SmallDisk(const std::filesystem::path& folder, std::size_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    std::string whyNot;

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
};

// Runs `work` on a thread of its own and waits at most `bound` for it.
// False when it took longer; `release` then lets it end (a named pipe
// opened for writing and closed ends a reader that waits on it) and the
// thread is waited for.
bool endsWithin(std::chrono::milliseconds bound, const std::function<void()>& work,
                const std::function<void()>& release);

// Opens the named pipe for writing and closes it at once, which ends a
// reader waiting on it; nothing when no one reads it.
void releaseReaderOf(const std::filesystem::path& pipe);

} // namespace filehazards
