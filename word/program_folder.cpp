/*
 * Derives the program's folder from the link Linux keeps to the running executable, and throws if
 * that link cannot be read.
 */
#include "word/program_folder.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace word {

std::string ProgramFolder() {
    std::error_code error;
    const std::string executable = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (error)
        throw std::runtime_error("Cannot find the program's own file. " + error.message());
    // The + 1 keeps the slash: in "/opt/app/demo" it sits at index 8, so nine characters remain,
    // "/opt/app/".
    return executable.substr(0, executable.rfind('/') + 1);
}

} // namespace word
