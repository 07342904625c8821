// quenlow-excel-desktop: Excel's windows and the Qt libraries they need,
// loaded by quenlow-excel when it first shows itself or measures text.
// Everything else it uses is the executable's own.
#include "servers/excel/program/excel_desktop.h"

extern "C" __attribute__((visibility("default"))) const void* quenlowExcelDesktopParts() {
    return &excelprogram::linkedDesktopParts();
}
