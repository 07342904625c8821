/*
 * Reads the desktop clipboard into a ClipboardContent, which stays as constructed when there is no
 * clipboard or no data.
 */
#include "servers/word/program/desktop_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace wordprogram {

wordserver::ClipboardContent DesktopClipboard::content() {
    wordserver::ClipboardContent content;
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    if (!data)
        return content;
    if (data->hasImage())
        content.image = qvariant_cast<QImage>(data->imageData());
    // Testing the image itself lets text step in when an offered image converts to a null one.
    if (content.image.isNull() && data->hasText())
        content.text = data->text();
    return content;
}

} // namespace wordprogram
