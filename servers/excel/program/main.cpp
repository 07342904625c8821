// quenlow-excel: the stand-in Excel. Started by activation (-Embedding) it
// serves one Excel application object invisibly; started by a person,
// optionally with workbooks to open, it shows its windows. --regserver and
// --unregserver register or remove its class.
#include "platform/typelib/excel_library.h"
#include "servers/excel/program/excel_program.h"
#include "servers/excel/program/server_classes.h"
#include "servers/shared/run_server_program.h"

#include <memory>

int main(int argc, char** argv) {
    return servershared::runServerProgram(
        argc, argv,
        {"quenlow-excel", excelprogram::serverClasses(), typelib::excel::registerForTracing,
         [](int argc, char** argv) { return std::make_unique<excelprogram::ExcelProgram>(argc, argv); }});
}
