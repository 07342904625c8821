#pragma once

#include <QImage>
#include <QString>

namespace wordserver {

// What the clipboard offers to a paste: an image, a text, or nothing.
struct ClipboardContent {
    QImage image;
    QString text;

    bool hasImage() const { return !image.isNull(); }
    bool hasText() const { return !text.isEmpty(); }
};

// Where Selection.Paste takes its content from; the program fills it from
// the desktop's clipboard, tests from whatever they hand it.
class ClipboardSource {
public:
    virtual ~ClipboardSource() = default;
    virtual ClipboardContent content() = 0;
};

} // namespace wordserver
