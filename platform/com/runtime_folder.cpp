#include "platform/com/runtime_folder.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace com {

HRESULT runtimeFolder(std::filesystem::path* folder) {
    const char* base = std::getenv("XDG_RUNTIME_DIR");
    std::filesystem::path path =
        base && *base ? std::filesystem::path(base) / "quenlow-com"
                      : std::filesystem::path("/tmp/quenlow-com-" + std::to_string(::geteuid()));
    if (::mkdir(path.c_str(), 0700) == 0) {
        // The mode asked for is cut by the umask; this folder must be exactly 0700.
        if (::chmod(path.c_str(), 0700) != 0)
            return E_ACCESSDENIED;
    } else if (errno != EEXIST) {
        return errno == ENOENT ? ERROR_PATH_NOT_FOUND_HR : E_ACCESSDENIED;
    }
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return E_ACCESSDENIED;
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() || (status.st_mode & 0077) != 0)
        return E_ACCESSDENIED;
    *folder = std::move(path);
    return S_OK;
}

} // namespace com
