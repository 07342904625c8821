/*
 * Replaces a file's content by writing a new file beside it and renaming that over the old one, so
 * that a reader finds either the old content or the new, not a half-written mix. replaceFile first
 * lets fileToWrite follow the links in the path, because a rename onto a link would replace the
 * link and leave the file behind it as it was. The partial file then gets its mode, content and
 * flush to disk before the rename. A failure on the way removes the partial file and leaves the
 * target untouched.
 */
#include "servers/shared/file_replacement.h"

#include "servers/shared/file_error.h"
#include "servers/shared/regular_file.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace servershared {

namespace {

// As many links as the system follows in one path.
constexpr int mostLinks = 40;

std::string quoted(const std::filesystem::path& path) {
    return "\"" + path.string() + "\"";
}

std::string userName(uid_t user) {
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // The call also returns 0 when the user has no entry, with found left null; the number is
    // shown then. The name lies in buffer, so it is copied out before returning.
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return "'" + std::string(found->pw_name) + "'";
    return "number " + std::to_string(user);
}

// The system's rule for links in shared folders: a link in a folder that
// is sticky and writable by all is followed only by its owner, or when the
// folder's owner owns it too.
void refusePlantedLink(const std::filesystem::path& link, const struct stat& linkStatus,
                       const std::filesystem::path& folder) {
    struct stat folderStatus {};
    if (::stat(folder.c_str(), &folderStatus) != 0)
        throw systemFileError(errno);
    // Mode 1777, usual for /tmp, has both bits; 0755 has neither, and links there are followed
    // whoever made them.
    const bool shared = (folderStatus.st_mode & S_ISVTX) && (folderStatus.st_mode & S_IWOTH);
    if (!shared || linkStatus.st_uid == ::geteuid() || linkStatus.st_uid == folderStatus.st_uid)
        return;
    throw FileError(com::E_ACCESSDENIED,
                    quoted(link) + " is a link that another user (" + userName(linkStatus.st_uid) +
                        ") made in the shared folder " + quoted(folder) +
                        "; it is not followed, for it could lead anywhere",
                    EACCES);
}

std::filesystem::path readLink(const std::filesystem::path& link) {
    std::vector<char> target(4096);
    for (;;) {
        const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
        if (length < 0)
            throw systemFileError(errno);
        // readlink cuts a long target short without an error, so a result that fills the buffer
        // may be incomplete and is read again with twice the room.
        if (static_cast<std::size_t>(length) < target.size())
            return std::string(target.data(), static_cast<std::size_t>(length));
        target.resize(target.size() * 2);
    }
}

// A name in `folder` for the new content, made only by this call.
int createPartialFile(const std::filesystem::path& target, std::filesystem::path& partial) {
    // The process number keeps programs apart and the counter keeps calls within this one apart,
    // as in ".a.xls.saving-1234-1". The name is in the target's folder because a rename cannot
    // cross file systems.
    static std::atomic<unsigned> made{0};
    for (;;) {
        partial = target.parent_path() / ("." + target.filename().string() + ".saving-" +
                                          std::to_string(::getpid()) + "-" + std::to_string(++made));
        const int descriptor =
            ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // O_EXCL makes a name already in use fail with EEXIST, and the next number is tried. On
        // other failures the caller gets -1 and reads errno.
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
}

void writeAll(int descriptor, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = ::write(descriptor, content.data(), content.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            throw systemFileError(errno);
        // One write may take just part of the content; the rest goes in the next round.
        content.remove_prefix(static_cast<std::size_t>(written));
    }
}

} // namespace

std::filesystem::path fileToWrite(const std::filesystem::path& path) {
    const std::filesystem::path absolute = std::filesystem::absolute(path);
    // The parts still to walk, the next one last.
    std::vector<std::filesystem::path> remaining;
    for (const auto& part : absolute.relative_path())
        remaining.insert(remaining.begin(), part);
    // Holds the path resolved so far, without links, so that ".." can simply take its parent.
    std::filesystem::path walked = absolute.root_path();
    int links = 0;
    while (!remaining.empty()) {
        const std::filesystem::path part = remaining.back();
        remaining.pop_back();
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            walked = walked.parent_path();
            continue;
        }
        const std::filesystem::path next = walked / part;
        struct stat status {};
        if (::lstat(next.c_str(), &status) != 0) {
            if (errno != ENOENT)
                throw systemFileError(errno);
            // A new file, or a folder that is missing, which writing finds.
            walked = next;
            // Nothing exists below a missing name, so the remaining parts are appended without
            // looking for links.
            for (auto part = remaining.rbegin(); part != remaining.rend(); ++part)
                walked /= *part;
            return walked.lexically_normal();
        }
        if (!S_ISLNK(status.st_mode)) {
            walked = next;
            continue;
        }
        // Counted over the whole walk, so links that lead to each other end with ELOOP instead of
        // going round forever.
        if (++links > mostLinks)
            throw systemFileError(ELOOP);
        refusePlantedLink(next, status, walked);
        const std::filesystem::path target = readLink(next);
        // An absolute target starts again from the root; a relative one continues from the folder
        // that holds the link.
        if (target.is_absolute())
            walked = target.root_path();
        const std::filesystem::path relative = target.relative_path();
        const std::vector<std::filesystem::path> parts(relative.begin(), relative.end());
        // Added in reverse, as the next part is taken from the end. With "c" left and a link to
        // "x/y", the list becomes c, y, x and is walked as x, y, c.
        remaining.insert(remaining.end(), parts.rbegin(), parts.rend());
    }
    return walked;
}

void replaceFile(const std::filesystem::path& path, std::string_view content) {
    const std::filesystem::path target = fileToWrite(path);
    struct stat existing {};
    // When there is no file yet, the partial file keeps the mode it was created with: 0666 less
    // the process's umask.
    const bool exists = ::lstat(target.c_str(), &existing) == 0;
    if (exists) {
        if (const std::string refusal = whyNotARegularFile(existing.st_mode); !refusal.empty())
            throw FileError(com::E_ACCESSDENIED, refusal);
    }

    std::filesystem::path partial;
    const int descriptor = createPartialFile(target, partial);
    if (descriptor < 0)
        throw systemFileError(errno);
    try {
        if (exists) {
            ::fchmod(descriptor, existing.st_mode & 07777);
            // Only a privileged program can give the file back to another owner.
            [[maybe_unused]] const int kept = ::fchown(descriptor, existing.st_uid, existing.st_gid);
        }
        writeAll(descriptor, content);
        // Flushed before the rename, so that a full disk or a device error found late still leaves
        // the old file in place.
        if (::fsync(descriptor) != 0)
            throw systemFileError(errno);
    } catch (...) {
        ::close(descriptor);
        ::unlink(partial.c_str());
        throw;
    }
    // A failed close skips the rename, as the content may not have been fully stored.
    if (::close(descriptor) != 0 || ::rename(partial.c_str(), target.c_str()) != 0) {
        // Saved first, because unlink may change errno.
        const int error = errno;
        ::unlink(partial.c_str());
        throw systemFileError(error);
    }
}

} // namespace servershared
