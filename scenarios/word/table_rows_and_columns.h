#pragma once

#include "oleserver/word_application.h"
#include "oleserver/word_document.h"
#include "platform/vcl/button.h"

namespace scenarios {

// "Table (Rows and Columns)": a 10 x 6 table at characters 290 to 292 of
// "tables.doc"; the first table's counts appended to Button10's caption; that
// table edited and formatted.
void Button10Click(oleserver::WordApplication& WordApplication1, oleserver::WordDocument& WordDocument1,
                   vcl::Button& Button10);

} // namespace scenarios
