#pragma once

namespace scenarios {

// "To Excel": a new Excel made from "Excel.Application.10", a workbook of
// one sheet centred vertically with "XX___1___XX" in A1 and E5, its columns
// fitted, and Excel shown; every call by member name. It reads no control
// and leaves the Excel it made running, in the person's hands.
void Button13Click();

} // namespace scenarios
