#pragma once

#include "servers/word/page_layout.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <functional>

namespace wordprogram {

// The editor a document's window shows: the document's own engine as
// pages, each a sheet of its page setup's size on a grey background with
// the engine's page of text in its margins, at a zoom that fits the width
// unless a person chooses another. What a person pastes from the
// clipboard goes through Word's paste, so that a picture becomes a picture
// of the document; the editor only says that it was asked.
class PageEditor final : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit PageEditor(QWidget* parent = nullptr);

    // Null gives the editor an empty engine of its own.
    void setDocument(QTextDocument* document);
    QTextDocument* document() const { return document_; }
    void setPage(const wordserver::PageSettings& page);
    const wordserver::PageLayout& pageLayout() const { return page_; }

    QTextCursor textCursor() const { return cursor_; }
    void setTextCursor(const QTextCursor& cursor);
    void ensureCursorVisible();

    void copy();
    void cut();
    void paste();
    void selectAll();
    void undo();
    void redo();

    // Switches a character property on for the selection unless all of it
    // has it already, else off; with nothing selected, for what is typed
    // next.
    void toggleCharFormat(const std::function<bool(const QTextCharFormat&)>& has,
                          const std::function<void(QTextCharFormat&, bool)>& set);

    // Screen pixels per layout pixel.
    double zoom() const { return zoom_; }
    void setZoom(double zoom);
    void zoomIn();
    void zoomOut();
    bool fitsWidth() const { return fitWidth_; }
    void fitWidth();

    // Whether the engine has laid the whole document out. A large document
    // is laid out in steps between the calls Word serves; until the last,
    // the editor shows the pages laid out so far.
    bool isLaidOut() const;
    // The pages as drawn, in the viewport's coordinates.
    int pageCount() const;
    QRectF sheetRect(int page) const;
    QRectF textAreaRect(int page) const;
    // Where a rectangle of the engine's layout is drawn, in the viewport.
    QRectF toViewport(const QRectF& layout) const;
    // The page of the engine's layout that holds the cursor, from 0.
    int cursorPage() const;

signals:
    void cursorPositionChanged();
    void selectionChanged();
    void pasteRequested();
    void zoomChanged();
    void layoutChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool event(QEvent* event) override;

private:
    void attach(QTextDocument* document);
    void documentLaidOut(QSizeF size);
    void updateScrollBars();
    QPointF sheetOrigin(int page) const;
    // The point of the engine's layout under a point of the viewport.
    QPointF toLayout(QPointF viewport) const;
    int positionAt(QPointF viewport) const;
    QRectF cursorRectangle() const;
    void moveCursor(const QTextCursor& cursor);
    bool moveByKey(QKeyEvent* event);
    bool editByKey(QKeyEvent* event);
    void restartBlinking();

    QPointer<QTextDocument> document_;
    QTextDocument* own_ = nullptr;
    QTextCursor cursor_;
    wordserver::PageLayout page_;
    // The height of the engine's layout as it last reported it.
    double laidOutHeight_ = 0;
    double zoom_ = 1.0;
    bool fitWidth_ = true;
    bool cursorShown_ = true;
    bool selecting_ = false;
    QBasicTimer blink_;
};

} // namespace wordprogram
