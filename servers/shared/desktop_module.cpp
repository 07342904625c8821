/*
 * Loads the desktop module on first request and remembers what its entry function returned. The
 * module is looked for in the running executable's own folder, so the current directory plays no
 * part.
 */
#include "servers/shared/desktop_module.h"

#include <dlfcn.h>
#include <filesystem>
#include <stdexcept>

namespace servershared {

DesktopModule::DesktopModule(std::string fileName, std::string entry)
    : fileName_(std::move(fileName)), entry_(std::move(entry)) {}

const void* DesktopModule::provided() {
    // A null from the entry is not remembered: the next call loads the module and asks again.
    if (provided_)
        return provided_;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::string path = (self.parent_path() / fileName_).string();
    // Never unloaded: the Qt libraries it brings stay until the process ends.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW resolves the module's functions at loading, so a missing one is reported here and
    // not in the middle of later work.
    if (!module)
        throw std::runtime_error("cannot load the desktop: " + std::string(::dlerror()));
    using Entry = const void* (*)();
    auto entry = reinterpret_cast<Entry>(::dlsym(module, entry_.c_str()));
    if (!entry)
        throw std::runtime_error("cannot load the desktop: " + std::string(::dlerror()));
    provided_ = entry();
    return provided_;
}

} // namespace servershared
