#pragma once

#include "oleserver/word_application.h"
#include "oleserver/word_document.h"
#include "platform/vcl/button.h"

namespace scenarios {

// "Statistics of document": four of Word's counts of "opit.doc" in
// Button9's caption.
void Button9Click(oleserver::WordApplication& WordApplication1, oleserver::WordDocument& WordDocument1,
                  vcl::Button& Button9);

} // namespace scenarios
