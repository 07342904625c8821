#pragma once

#include "oleserver/word_application.h"
#include "oleserver/word_document.h"

namespace scenarios {

// "Search and Replace": one occurrence of "X-Man" in "3.doc" becomes
// "M_A_T_R_I_X", by one find over the whole document.
void Button4Click(oleserver::WordApplication& WordApplication1, oleserver::WordDocument& WordDocument1);

} // namespace scenarios
