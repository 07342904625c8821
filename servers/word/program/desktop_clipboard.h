#pragma once

#include "servers/word/clipboard_source.h"

namespace wordprogram {

// The desktop's clipboard as Selection.Paste reads it: an image when the
// clipboard offers one, else its text. On X11 the program that owns the
// clipboard hands the data over on request, so reading waits on that
// program's event loop (which keeps running while its call to Paste waits).
class DesktopClipboard final : public wordserver::ClipboardSource {
public:
    wordserver::ClipboardContent content() override;
};

} // namespace wordprogram
