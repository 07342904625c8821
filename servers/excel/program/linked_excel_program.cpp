/*
 * Delegates to the constructor that takes a loader, with linkedDesktopParts as that loader.
 */
#include "servers/excel/program/excel_desktop.h"
#include "servers/excel/program/excel_program.h"

namespace excelprogram {

ExcelProgram::ExcelProgram(int argc, char** argv, WindowSet::Asker ask)
    : ExcelProgram(argc, argv, &linkedDesktopParts, std::move(ask)) {}

} // namespace excelprogram
