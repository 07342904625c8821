#pragma once

#include "oleserver/word_application.h"

namespace scenarios {

// "Launch Word": connects WordApplication1 and shows Word.
void Button11Click(oleserver::WordApplication& WordApplication1);

} // namespace scenarios
