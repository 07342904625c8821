#pragma once

#include "servers/word/frame_editing.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QTextCharFormat>
#include <optional>
#include <vector>

namespace wordserver {

// What the RTF reader gathers for one paragraph before it knows, at the
// paragraph's end, where the paragraph goes.
struct ContentItem {
    enum Kind { Text, Picture, BookmarkStart, BookmarkEnd };
    Kind kind = Text;
    QString text; // the text, or the bookmark's name
    QTextCharFormat format;
    QImage image;
    QByteArray data;
    QByteArray pictureKind;
    QSizeF size; // a picture's size in points
};

struct ReadParagraph {
    std::vector<ContentItem> items;
    Qt::Alignment alignment = Qt::AlignLeft;
    std::optional<FrameSettings> frame;
};

struct ReadCell {
    std::vector<ReadParagraph> paragraphs;
    int texture = 0;
    // The sides the file draws a line on (top, left, bottom, right as bits
    // 0 to 3), or -1 when it says nothing of the cell's borders.
    int borderSides = -1;
};

struct ReadRow {
    std::vector<ReadCell> cells;
};

struct ReadTable {
    std::vector<ReadRow> rows;
};

} // namespace wordserver
