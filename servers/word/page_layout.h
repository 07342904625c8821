#pragma once

#include "servers/word/page_settings.h"

#include <QRectF>
#include <QSizeF>

class QTextDocument;

namespace wordserver {

// How a document's engine lays its text out on pages: each page of the
// engine's layout is one page's text area, stacked one below the other, in
// pixels of the layout's 96 dots-per-inch device. Everything that counts or
// shows pages reads this one layout, so that they always agree.
struct PageLayout {
    QSizeF sheet;    // the whole page
    QRectF textArea; // inside the margins, relative to the sheet

    static PageLayout of(const PageSettings& page);
    // The vertical stretch of one page of the engine's layout.
    double textHeight() const { return textArea.height(); }
};

// Lays the engine out on those pages; the engine's content and its undo
// history stay as they were. Without `layOut` the engine is given no pages,
// and lays nothing out, until it is given them.
void applyPageLayout(QTextDocument& engine, const PageSettings& page, bool layOut = true);

} // namespace wordserver
