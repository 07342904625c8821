#pragma once

#include "oleserver/word_application.h"
#include "oleserver/word_document.h"

namespace scenarios {

// "Page Setup": a 10 x 10 cm landscape page with 2 cm margins (2.5 cm at the
// left) for "3.doc", then spelling and grammar checking while typing off.
void Button5Click(oleserver::WordApplication& WordApplication1, oleserver::WordDocument& WordDocument1);

} // namespace scenarios
