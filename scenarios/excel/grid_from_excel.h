#pragma once

#include "oleserver/excel_application.h"
#include "platform/vcl/string_grid.h"

namespace scenarios {

// "From Excel": the used area of the first worksheet of ProgramFolder +
// "xl.xls", read through XLApp in one call, Excel told to quit and let go
// of, and only then the grid filled from the copy, row by row.
void Button15Click(oleserver::ExcelApplication& XLApp, vcl::StringGrid& StringGrid1);

} // namespace scenarios
