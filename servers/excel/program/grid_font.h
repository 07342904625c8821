#pragma once

#include "servers/excel/worksheet.h"

#include <QFont>

namespace excelprogram {

// The font every sheet's grid shows its cells in.
QFont gridFont();

// Text widths in the grid's font, for AutoFit; the font is found on the
// first measure, which needs the desktop.
excelserver::TextWidth gridTextWidth();

// The pixels of the digit "0" in the grid's font: a column width counts them.
double digitPixels();

} // namespace excelprogram
