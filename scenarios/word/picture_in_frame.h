#pragma once

#include "oleserver/word_application.h"
#include "oleserver/word_document.h"
#include "platform/vcl/image.h"

namespace scenarios {

// "Pictures 2 (Frames)": a frame added at the start of "opit.doc"; the
// document's first frame is sized from Image1, filled with the picture
// through the clipboard, placed, and sized again, larger.
void Button14Click(oleserver::WordApplication& WordApplication1, oleserver::WordDocument& WordDocument1,
                   vcl::Image& Image1);

} // namespace scenarios
