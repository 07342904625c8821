#include "servers/word/program/page_editor.h"

#include "servers/word/layout_units.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cmath>

namespace wordprogram {

PageEditor::PageEditor(QWidget* parent) : QTextEdit(parent) {
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    setAcceptRichText(false);
}

void PageEditor::setTextWidth(double points) {
    const int pixels = std::max(1, static_cast<int>(std::lround(wordserver::toLayout(points))));
    if (lineWrapColumnOrWidth() != pixels)
        setLineWrapColumnOrWidth(pixels);
}

namespace {
bool isClipboard(const QMimeData* source) {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard && source == clipboard->mimeData(QClipboard::Clipboard);
}
} // namespace

bool PageEditor::canInsertFromMimeData(const QMimeData* source) const {
    if (isClipboard(source))
        return source->hasImage() || source->hasText();
    return QTextEdit::canInsertFromMimeData(source);
}

// A paste takes the clipboard as Word pastes it; what a person drags within
// the text is moved as the editor moves it.
void PageEditor::insertFromMimeData(const QMimeData* source) {
    if (isClipboard(source))
        emit pasteRequested();
    else
        QTextEdit::insertFromMimeData(source);
}

} // namespace wordprogram
