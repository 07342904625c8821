/*
 * Locates the module's own file through the address of a function in it, and takes the first
 * registry folder found near it. A lookup that fails leaves the environment unchanged.
 */
#include "python/registry_location.h"

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <system_error>

namespace python {

void useRegistryOfThisTree() {
    if (const char* configured = std::getenv("QUENLOW_COM_REGISTRY"); configured && *configured)
        return;
    Dl_info self{};
    if (::dladdr(reinterpret_cast<void*>(&useRegistryOfThisTree), &self) == 0 || !self.dli_fname)
        return;
    std::error_code error;
    std::filesystem::path folder = std::filesystem::canonical(self.dli_fname, error).parent_path();
    if (error)
        return;
    for (const auto& candidate :
         {folder.parent_path() / "registry", folder.parent_path() / "bin" / "registry"}) {
        // For a module in /q/python, /q/registry is tried before /q/bin/registry.
        if (std::filesystem::is_directory(candidate, error)) {
            ::setenv("QUENLOW_COM_REGISTRY", candidate.c_str(), 1);
            return;
        }
    }
}

} // namespace python
