#pragma once

#include <string>

namespace servershared {

// A server's desktop module: its windows and the Qt GUI libraries they
// need, in a shared module beside the executable, loaded the first time
// they are asked for and kept while the program runs. `entry` names the
// module's function that hands out what it provides.
class DesktopModule {
public:
    DesktopModule(std::string fileName, std::string entry);
    DesktopModule(const DesktopModule&) = delete;
    DesktopModule& operator=(const DesktopModule&) = delete;

    // What the entry hands out; throws std::runtime_error when the module
    // cannot be loaded.
    const void* provided();

private:
    std::string fileName_;
    std::string entry_;
    const void* provided_ = nullptr;
};

} // namespace servershared
