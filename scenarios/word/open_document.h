#pragma once

#include "oleserver/word_application.h"
#include "oleserver/word_document.h"

namespace scenarios {

// "Open document (Word Application)": opens "3.doc" and nothing else.
void Button1Click(oleserver::WordApplication& WordApplication1, oleserver::WordDocument& WordDocument1);

} // namespace scenarios
