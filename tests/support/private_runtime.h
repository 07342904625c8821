#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// A folder of a test's own, made from `pattern` (a path ending in
// "XXXXXX"), holding a private runtime folder and class registry that this
// process uses (XDG_RUNTIME_DIR, QUENLOW_COM_REGISTRY) while it lives. The
// folder is removed with it.
class PrivateRuntime {
public:
    explicit PrivateRuntime(std::string pattern);
    ~PrivateRuntime();
    PrivateRuntime(const PrivateRuntime&) = delete;
    PrivateRuntime& operator=(const PrivateRuntime&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path registry() const { return folder_ / "registry"; }
    std::filesystem::path runtime() const { return folder_ / "runtime"; }

private:
    std::filesystem::path folder_;
};

} // namespace testsupport
