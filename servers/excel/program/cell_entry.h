#pragma once

#include "servers/excel/cell_value.h"

#include <QString>

namespace excelprogram {

// What a person's typing makes of a cell, as spreadsheets read it: nothing
// for an empty entry, a number when the whole entry is one (with a point or
// the user's decimal separator), TRUE or FALSE in any case as a logical
// value, an error's own text ("#N/A") as that error, anything else as text.
excelserver::CellValue valueOfEntry(const QString& entry);

// The text a cell shows in its editor: what valueOfEntry reads back as the
// same value.
QString entryOfValue(const excelserver::CellValue& value);

} // namespace excelprogram
