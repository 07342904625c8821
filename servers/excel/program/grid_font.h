#pragma once

#include "servers/excel/worksheet.h"

#include <QFont>

namespace excelprogram {

// The font every sheet's grid shows its cells in.
QFont gridFont();

// Text widths in the grid's font, for AutoFit; made once a display exists.
excelserver::TextWidth gridTextWidth();

// The pixels of the digit "0" in the grid's font: a column width counts them.
double digitPixels();

} // namespace excelprogram
