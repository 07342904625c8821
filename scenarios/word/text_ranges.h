#pragma once

#include "oleserver/word_application.h"
#include "oleserver/word_document.h"
#include "platform/vcl/edit.h"

namespace scenarios {

// "Text (Range(a,b), between (a,b))": formats characters 25 to 35 of
// "opit.doc", inserts "-- INSERTED --" after characters 15 to 35 by member
// name, and shows the text of 25 to 35 in Edit1.
void Button6Click(oleserver::WordApplication& WordApplication1, oleserver::WordDocument& WordDocument1,
                  vcl::Edit& Edit1);

} // namespace scenarios
