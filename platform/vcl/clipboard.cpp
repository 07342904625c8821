/*
 * Offers a picture's bitmap through Qt's clipboard object; a missing clipboard becomes an
 * exception.
 */
#include "platform/vcl/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <stdexcept>

namespace vcl {

namespace {
QClipboard& systemClipboard() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr)
        throw std::runtime_error("Cannot open clipboard");
    return *clipboard;
}
} // namespace

void Clipboard::assign(Picture& picture) {
    QClipboard& clipboard = systemClipboard();
    clipboard.clear();
    Graphic* graphic = picture.graphic();
    if (graphic == nullptr)
        return;
    // QImage shares its pixel data, so the clipboard keeps the image even if the picture later
    // loads another file.
    clipboard.setImage(graphic->bitmap());
}

void Clipboard::clear() {
    systemClipboard().clear();
}

} // namespace vcl
