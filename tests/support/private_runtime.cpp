/*
 * Makes a uniquely named folder with two subfolders and points environment variables of this
 * process at them.
 */
#include "tests/support/private_runtime.h"

#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace testsupport {

PrivateRuntime::PrivateRuntime(std::string pattern) {
    // mkdtemp writes the chosen name over the X's in this very buffer, so pattern holds the real
    // path afterwards.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder from " + pattern);
    folder_ = pattern;
    std::filesystem::create_directories(registry());
    std::filesystem::create_directories(runtime());
    // Leaves mode 0700, whatever the umask allowed, as XDG asks of a runtime folder.
    std::filesystem::permissions(runtime(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    ::setenv("QUENLOW_COM_REGISTRY", registry().c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime().c_str(), 1);
}

PrivateRuntime::~PrivateRuntime() {
    // Taking an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

} // namespace testsupport
