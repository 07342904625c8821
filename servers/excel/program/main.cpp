// quenlow-excel: the stand-in Excel. Started by activation (-Embedding) it
// serves one Excel application object invisibly; started by a person,
// optionally with workbooks to open, it shows its windows. --regserver and
// --unregserver register or remove its class.
//
// Its windows and the Qt libraries they need are a module of their own,
// quenlow-excel-desktop.so beside the executable, loaded when Excel first
// needs its desktop: an Excel started by activation serves its first calls
// without loading them.
#include "platform/typelib/excel_library.h"
#include "servers/excel/program/excel_desktop.h"
#include "servers/excel/program/excel_program.h"
#include "servers/excel/program/server_classes.h"
#include "servers/shared/run_server_program.h"

#include <dlfcn.h>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// The desktop module, loaded once and kept for as long as the program runs.
class DesktopModule {
public:
    const excelprogram::DesktopParts& parts() {
        if (!parts_)
            load();
        return *parts_;
    }

private:
    void load() {
        std::error_code error;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
        const std::string path = (self.parent_path() / "quenlow-excel-desktop.so").string();
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module)
            throw std::runtime_error(std::string("Excel cannot load its desktop: ") + ::dlerror());
        using Entry = const excelprogram::DesktopParts* (*)();
        auto entry = reinterpret_cast<Entry>(::dlsym(module, excelprogram::desktopPartsEntry));
        if (!entry)
            throw std::runtime_error(std::string("Excel cannot load its desktop: ") + ::dlerror());
        parts_ = entry();
    }

    const excelprogram::DesktopParts* parts_ = nullptr;
};

} // namespace

int main(int argc, char** argv) {
    DesktopModule desktop;
    return servershared::runServerProgram(
        argc, argv,
        {"quenlow-excel", excelprogram::serverClasses(), typelib::excel::registerForTracing,
         [&](int argc, char** argv) {
             return std::make_unique<excelprogram::ExcelProgram>(
                 argc, argv, [&]() -> const excelprogram::DesktopParts& { return desktop.parts(); },
                 excelprogram::WindowSet::Asker{});
         },
         [&](int& argc, char** argv) { return desktop.parts().startApplication(argc, argv); }});
}
