/*
 * Locates the running executable through /proc and turns a thrown std::exception into its message.
 */
#include "tests/support/test_program.h"

#include <exception>
#include <filesystem>

namespace testsupport {

std::string testProgramFolder() {
    const std::string executable = std::filesystem::read_symlink("/proc/self/exe").string();
    // The + 1 keeps the slash: "/a/b/tests" gives "/a/b/".
    return executable.substr(0, executable.rfind('/') + 1);
}

std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

} // namespace testsupport
