/*
 * Settles which folder holds the user's running objects and hands it out only after examining what
 * is really on disk. The path is chosen from the environment, creation is tried, and the result is
 * then checked the same way whether it was just made or already there. A refusal at any step goes
 * through one helper, which records the explanation for the thread and passes the status back, so
 * `*folder` is written only on success.
 */
#include "platform/com/runtime_folder.h"

#include "platform/com/error_info.h"
#include "platform/com/text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace com {

namespace {

constexpr Guid runtimeFolderSource = guid("{5B0C8E21-3D47-4F6A-9B12-7E4D2C9A1F30}");

std::string userLabel(uid_t uid) {
    std::string label = "user " + std::to_string(uid);
    passwd entry{};
    passwd* found = nullptr;
    char buffer[1024];
    // A failed lookup, such as an entry too long for the buffer, leaves just the number.
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
        label += std::string(" (") + found->pw_name + ")";
    return label;
}

std::string modeText(mode_t mode) {
    char text[8];
    // The mask drops the file type bits: 040755 prints as "0755".
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

std::string kindOf(mode_t mode) {
    if (S_ISLNK(mode))
        return "a symbolic link";
    if (S_ISREG(mode))
        return "a file";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISFIFO(mode))
        return "a FIFO";
    return "not a plain folder";
}

HRESULT refuse(HRESULT status, const std::filesystem::path& path, const std::string& problem) {
    SetErrorInfo(ErrorInfo{runtimeFolderSource, u"Quenlow.Com",
                           utf16("The runtime folder " + path.string() + " " + problem +
                                 ": remove it or set XDG_RUNTIME_DIR to a folder of your own")});
    return status;
}

} // namespace

HRESULT runtimeFolder(std::filesystem::path* folder) {
    const char* base = std::getenv("XDG_RUNTIME_DIR");
    std::filesystem::path path =
        base && *base ? std::filesystem::path(base) / "quenlow-com"
                      : std::filesystem::path("/tmp/quenlow-com-" + std::to_string(::geteuid()));
    // Making the folder comes first, with no earlier look for it: EEXIST simply leads on to the
    // checks below.
    if (::mkdir(path.c_str(), 0700) == 0) {
        // The mode asked for is cut by the umask; this folder must be exactly 0700.
        if (::chmod(path.c_str(), 0700) != 0)
            return refuse(E_ACCESSDENIED, path,
                          std::string("cannot be given mode 0700: ") + std::strerror(errno));
    } else if (errno != EEXIST) {
        int error = errno;
        // mkdir makes only the last part of the path, so ENOENT means the parent is missing.
        return refuse(error == ENOENT ? ERROR_PATH_NOT_FOUND_HR : hresultFromErrno(error), path,
                      std::string("cannot be made: ") + (error == ENOENT
                                                             ? "the folder it belongs in does not exist"
                                                             : std::strerror(error)));
    }
    struct stat status {};
    // lstat does not follow a link, so a symbolic link is refused even when it leads to a proper
    // folder.
    if (::lstat(path.c_str(), &status) != 0)
        return refuse(E_ACCESSDENIED, path, std::string("cannot be examined: ") + std::strerror(errno));
    const std::string found =
        "belongs to " + userLabel(status.st_uid) + " and has mode " + modeText(status.st_mode);
    if (!S_ISDIR(status.st_mode))
        return refuse(E_ACCESSDENIED, path,
                      "is " + kindOf(status.st_mode) + " that " + found +
                          "; it must be a folder of yours with mode 0700");
    // Only the bits of group and others count here: 0750 & 0077 leaves 0050 and is refused, 0700
    // leaves 0.
    if (status.st_uid != ::geteuid() || (status.st_mode & 0077) != 0)
        return refuse(E_ACCESSDENIED, path, found + "; it must be yours with mode 0700");
    *folder = std::move(path);
    return S_OK;
}

} // namespace com
