#pragma once

#include "oleserver/word_application.h"
#include "oleserver/word_document.h"
#include "platform/vcl/image.h"

namespace scenarios {

// Loads "AtExpl.jpg" from the current working directory into Image1 (which
// keeps its old picture when the load fails), then empties the clipboard and
// puts Image1's picture there as a bitmap, decoding it at that point.
void PutPictureOnClipboard(vcl::Image& Image1);

// "Pictures 1": the picture, through the clipboard, in place of the last
// "Picture" of "opit.doc".
void Button8Click(oleserver::WordApplication& WordApplication1, oleserver::WordDocument& WordDocument1,
                  vcl::Image& Image1);

} // namespace scenarios
