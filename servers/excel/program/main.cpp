// quenlow-excel: the stand-in Excel. Started by activation (-Embedding) it
// serves one Excel application object invisibly; started by a person,
// optionally with workbooks to open, it shows its windows. --regserver and
// --unregserver register or remove its class.
//
// Its windows and the Qt GUI libraries they need are a module of their
// own, quenlow-excel-desktop.so beside the executable, loaded when Excel
// first needs its desktop: an Excel started by activation serves its first
// calls without loading them.
#include "platform/typelib/excel_library.h"
#include "servers/excel/program/excel_desktop.h"
#include "servers/excel/program/excel_program.h"
#include "servers/excel/program/server_classes.h"
#include "servers/shared/desktop_module.h"
#include "servers/shared/run_server_program.h"

#include <memory>

int main(int argc, char** argv) {
    servershared::DesktopModule module("quenlow-excel-desktop.so", excelprogram::desktopPartsEntry);
    auto parts = [&]() -> const excelprogram::DesktopParts& {
        return *static_cast<const excelprogram::DesktopParts*>(module.provided());
    };
    return servershared::runServerProgram(
        argc, argv,
        {"quenlow-excel", excelprogram::serverClasses(), typelib::excel::registerForTracing,
         [&](int argc, char** argv) {
             return std::make_unique<excelprogram::ExcelProgram>(argc, argv, parts,
                                                                 excelprogram::WindowSet::Asker{});
         },
         [&](int& argc, char** argv) { return parts().startApplication(argc, argv); }});
}
