#pragma once

#include "platform/vcl/picture.h"

namespace vcl {

// The desktop's clipboard. On X11 the program that put data there hands it
// out on request, so the program's event loop must keep running for others
// to read it (the message pump does that while a handler waits).
class Clipboard {
public:
    // Empties the clipboard, then asks the picture for its bitmap (decoding
    // it if it was not decoded yet), then offers the bitmap as an image. A
    // decoding error leaves the clipboard empty; an empty picture leaves it
    // empty too.
    void assign(Picture& picture);
    void clear();
};

} // namespace vcl
