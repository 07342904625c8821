/*
 * Shows a QTextDocument as a column of paper sheets and edits it through one cursor. The layout
 * engine sees one strip of text areas stacked without gaps; toViewport and toLayout convert
 * between that strip and the zoomed, scrolled sheets, and the cursor's rectangle and hit tests
 * pass through them. Input that only moves the cursor goes through moveCursor, which repaints and
 * emits signals, while edits change cursor_ in place and their callers do that work. Sheet
 * positions are read from the scroll bars, so updateScrollBars must follow a change of zoom, page,
 * layout or viewport size.
 */
#include "servers/word/program/page_editor.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextFragment>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <utility>

namespace wordprogram {

namespace {

// Screen pixels between the sheets and around them.
constexpr double sheetGap = 16.0;
constexpr double smallestZoom = 0.1;
constexpr double largestZoom = 5.0;
// Steps multiply, so from 1.0 two steps in give 1.25 and 1.5625. A step past a limit is cut there:
// 4.5 goes to 5.0, and a step back then gives 4.0.
constexpr double zoomStep = 1.25;
const QColor background(0x80, 0x80, 0x80);
const QColor shadow(0x50, 0x50, 0x50);

// KeepAnchor extends the selection from where it began, and MoveAnchor drops it.
struct KeyMove {
    QKeySequence::StandardKey key;
    QTextCursor::MoveOperation operation;
    QTextCursor::MoveMode mode;
};

// moveByKey takes the first row that matches. The page keys are missing because their distance
// depends on the viewport's height, not on a cursor operation.
constexpr KeyMove keyMoves[] = {
    {QKeySequence::MoveToNextChar, QTextCursor::Right, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToPreviousChar, QTextCursor::Left, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToNextWord, QTextCursor::WordRight, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToPreviousWord, QTextCursor::WordLeft, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToNextLine, QTextCursor::Down, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToPreviousLine, QTextCursor::Up, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToStartOfLine, QTextCursor::StartOfLine, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToEndOfLine, QTextCursor::EndOfLine, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToStartOfBlock, QTextCursor::StartOfBlock, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToEndOfBlock, QTextCursor::EndOfBlock, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToStartOfDocument, QTextCursor::Start, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToEndOfDocument, QTextCursor::End, QTextCursor::MoveAnchor},
    {QKeySequence::SelectNextChar, QTextCursor::Right, QTextCursor::KeepAnchor},
    {QKeySequence::SelectPreviousChar, QTextCursor::Left, QTextCursor::KeepAnchor},
    {QKeySequence::SelectNextWord, QTextCursor::WordRight, QTextCursor::KeepAnchor},
    {QKeySequence::SelectPreviousWord, QTextCursor::WordLeft, QTextCursor::KeepAnchor},
    {QKeySequence::SelectNextLine, QTextCursor::Down, QTextCursor::KeepAnchor},
    {QKeySequence::SelectPreviousLine, QTextCursor::Up, QTextCursor::KeepAnchor},
    {QKeySequence::SelectStartOfLine, QTextCursor::StartOfLine, QTextCursor::KeepAnchor},
    {QKeySequence::SelectEndOfLine, QTextCursor::EndOfLine, QTextCursor::KeepAnchor},
    {QKeySequence::SelectStartOfBlock, QTextCursor::StartOfBlock, QTextCursor::KeepAnchor},
    {QKeySequence::SelectEndOfBlock, QTextCursor::EndOfBlock, QTextCursor::KeepAnchor},
    {QKeySequence::SelectStartOfDocument, QTextCursor::Start, QTextCursor::KeepAnchor},
    {QKeySequence::SelectEndOfDocument, QTextCursor::End, QTextCursor::KeepAnchor},
};

// Tells text to insert from the control characters that keys such as Escape carry. The test for
// empty text is needed because all_of is true of an empty range, and modifier keys alone carry no
// text.
bool isTypedText(const QString& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar character) {
        return character.isPrint() || character == QLatin1Char('\t');
    });
}

} // namespace

PageEditor::PageEditor(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(false);
    // A scroll bar that came and went would change the width the pages
    // fit, and so the need for itself.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalScrollBar()->setSingleStep(24);
    horizontalScrollBar()->setSingleStep(24);
    // The document comes before the page: setPage updates the scroll bars, which count the pages
    // of document_.
    setDocument(nullptr);
    setPage(wordserver::PageSettings{});
}

// Shows `document`, or for null an empty document of the editor's own, so that document_ is set
// from the constructor on.
void PageEditor::setDocument(QTextDocument* document) {
    if (document_)
        disconnect(document_, nullptr, this, nullptr);
    // The layout is an object of its own with its own connections; left connected, the old one
    // would go on repainting and resizing this view.
    if (document_ && document_->documentLayout())
        disconnect(document_->documentLayout(), nullptr, this, nullptr);
    if (!document) {
        // The own document is made once, as a child of the editor, and used again whenever null is
        // passed.
        if (!own_) {
            own_ = new QTextDocument(this);
            wordserver::applyPageLayout(*own_, wordserver::PageSettings{});
        }
        document = own_;
    }
    attach(document);
}

void PageEditor::attach(QTextDocument* document) {
    document_ = document;
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    connect(layout, &QAbstractTextDocumentLayout::update, this, [this] { viewport()->update(); });
    connect(layout, &QAbstractTextDocumentLayout::documentSizeChanged, this, &PageEditor::documentLaidOut);
    connect(document, &QTextDocument::contentsChanged, this, &PageEditor::layoutChanged);
    // The old cursor is copied before it is replaced, to tell whether listeners need to hear of a
    // move; the new one starts at position 0 without a selection.
    const QTextCursor old = cursor_;
    cursor_ = QTextCursor(document);
    // A height of zero forgets what the previous document had reported; until this layout reports
    // or proves finished, pageCount answers 1.
    documentLaidOut(QSizeF(0, 0));
    if (old.position() != cursor_.position() || old.hasSelection())
        emit cursorPositionChanged();
    emit selectionChanged();
}

void PageEditor::documentLaidOut(QSizeF size) {
    // Kept because pageCount estimates from it while the layout is still under way. It must be set
    // before the scroll bars are updated.
    laidOutHeight_ = size.height();
    updateScrollBars();
    viewport()->update();
    emit layoutChanged();
}

void PageEditor::setPage(const wordserver::PageSettings& page) {
    page_ = wordserver::PageLayout::of(page);
    // A new sheet width needs a new fitted zoom. The scroll bars are updated below all the same,
    // because setZoom returns early when the zoom comes out unchanged although the sheet's height
    // may differ.
    if (fitWidth_)
        fitWidth();
    updateScrollBars();
    viewport()->update();
    emit layoutChanged();
}

// A cursor of another document is ignored, since its positions mean nothing in this one.
void PageEditor::setTextCursor(const QTextCursor& cursor) {
    if (cursor.document() != document_)
        return;
    moveCursor(cursor);
}

// Takes over a cursor and emits only what changed. A move also counts as a selection change, and a
// change of the anchor alone emits just selectionChanged.
void PageEditor::moveCursor(const QTextCursor& cursor) {
    const bool moved = cursor.position() != cursor_.position();
    const bool reselected = cursor.anchor() != cursor_.anchor() || moved;
    cursor_ = cursor;
    restartBlinking();
    viewport()->update();
    if (moved)
        emit cursorPositionChanged();
    if (reselected)
        emit selectionChanged();
}

void PageEditor::setZoom(double zoom) {
    zoom = std::clamp(zoom, smallestZoom, largestZoom);
    // Cleared before the early return, so that asking for the current zoom still stops the zoom
    // from following the window.
    fitWidth_ = false;
    if (zoom == zoom_)
        return;
    QScrollBar* bar = verticalScrollBar();
    // The place in the document is kept as a share of the scroll range: at 300 of 600, a new
    // maximum of 1400 gives 700. An empty range counts as the top.
    const double share = bar->maximum() > 0 ? double(bar->value()) / bar->maximum() : 0.0;
    zoom_ = zoom;
    // The new range must be in place before the value is set, because the bar cuts values to its
    // range.
    updateScrollBars();
    bar->setValue(int(std::lround(share * bar->maximum())));
    viewport()->update();
    emit zoomChanged();
}

void PageEditor::zoomIn() {
    setZoom(zoom_ * zoomStep);
}

void PageEditor::zoomOut() {
    setZoom(zoom_ / zoomStep);
}

void PageEditor::fitWidth() {
    // Leaves a gap on both sides: a viewport 832 wide has 800 for the sheet, so a sheet 800 wide
    // gets zoom 1.0. The lower bound keeps a tiny viewport from giving a negative width.
    const double width = std::max(1.0, viewport()->width() - 2 * sheetGap);
    const double zoom = std::clamp(width / page_.sheet.width(), smallestZoom, largestZoom);
    setZoom(zoom);
    // Set after setZoom, which clears it.
    fitWidth_ = true;
}

// The engine lays a block out when an edit reaches it or its turn comes,
// in the order of the text, so the last block is laid out last.
bool PageEditor::isLaidOut() const {
    // A block not yet laid out has no lines, while a finished one has at least one even when it is
    // empty.
    const QTextLayout* last = document_->lastBlock().layout();
    return last && last->lineCount() > 0;
}

// Asking the engine for its page count would finish its layout at once;
// until it is finished, the pages are the ones it has reported.
int PageEditor::pageCount() const {
    if (isLaidOut())
        return std::max(1, document_->pageCount());
    // The reported height is rounded up to whole pages: 2000 over pages of 900 gives 3. A document
    // without a page height counts as one page.
    const double pageHeight = document_->pageSize().height();
    return pageHeight > 0 ? std::max(1, int(std::ceil(laidOutHeight_ / pageHeight))) : 1;
}

// Sets the ranges from the sheets' zoomed size. Gaps are not zoomed: two sheets 1000 high at zoom
// 1.0 take 2 * 1016 + 16 = 2048 pixels, so a viewport 600 high scrolls to at most 1448.
void PageEditor::updateScrollBars() {
    const QSize area = viewport()->size();
    const double width = page_.sheet.width() * zoom_ + 2 * sheetGap;
    const double height = pageCount() * (page_.sheet.height() * zoom_ + sheetGap) + sheetGap;
    // A page that fits the width exactly needs no scrolling, whatever the
    // rounding.
    horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(width - 0.5)) - area.width()));
    horizontalScrollBar()->setPageStep(area.width());
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(height)) - area.height()));
    verticalScrollBar()->setPageStep(area.height());
}

// The sheet's top left corner in viewport pixels, with scrolling taken off. With sheets 1000 high
// at zoom 1.0, page 1 starts 16 + 1016 = 1032 below the top of the unscrolled view.
QPointF PageEditor::sheetOrigin(int page) const {
    const double width = page_.sheet.width() * zoom_;
    // A sheet narrower than the viewport is centred; a wider one starts one gap in and is reached
    // by scrolling.
    const double left = std::max(sheetGap, (viewport()->width() - width) / 2);
    const double top = sheetGap + page * (page_.sheet.height() * zoom_ + sheetGap);
    return {left - horizontalScrollBar()->value(), top - verticalScrollBar()->value()};
}

QRectF PageEditor::sheetRect(int page) const {
    return QRectF(sheetOrigin(page), page_.sheet * zoom_);
}

QRectF PageEditor::textAreaRect(int page) const {
    const QRectF& area = page_.textArea;
    return QRectF(sheetOrigin(page) + area.topLeft() * zoom_, area.size() * zoom_);
}

// Maps a rectangle of the layout strip to the screen. Its top alone picks the page: with a text
// height of 900, a top of 2000 lies on page 2, 200 units below the start of its text area.
QRectF PageEditor::toViewport(const QRectF& layout) const {
    const double height = page_.textHeight();
    // Clamped so that a rectangle above the strip or past its last page is still placed on a sheet
    // that exists.
    const int page = std::clamp(int(std::floor(layout.top() / height)), 0, pageCount() - 1);
    const QRectF area = textAreaRect(page);
    return QRectF(area.left() + layout.left() * zoom_, area.top() + (layout.top() - page * height) * zoom_,
                  layout.width() * zoom_, layout.height() * zoom_);
}

// The way back from the screen to the strip, where points outside the text areas go to a nearby
// page.
QPointF PageEditor::toLayout(QPointF viewport) const {
    const double stride = page_.sheet.height() * zoom_ + sheetGap;
    // Half a gap is taken off so that the border between two pages falls in the middle of the gap
    // between their sheets.
    const double y = viewport.y() + verticalScrollBar()->value() - sheetGap / 2;
    const int page = std::clamp(int(std::floor(y / stride)), 0, pageCount() - 1);
    const QRectF area = textAreaRect(page);
    const double height = page_.textHeight();
    // A point in the top or bottom margin moves to the edge of the text. It stops half a unit
    // short of the full height, because the height itself would already be the first line of the
    // next page.
    const double down = std::clamp((viewport.y() - area.top()) / zoom_, 0.0, height - 0.5);
    return {(viewport.x() - area.left()) / zoom_, page * height + down};
}

int PageEditor::positionAt(QPointF viewport) const {
    const int position = document_->documentLayout()->hitTest(toLayout(viewport), Qt::FuzzyHit);
    // The count includes the separator that ends the last block, so "abc" counts 4 and its last
    // cursor position is 3. A hit test that finds nothing gives -1 and becomes 0.
    return std::clamp(position, 0, document_->characterCount() - 1);
}

// The cursor's place in layout units, one unit wide, as the sum of the block's corner and the
// line's offset within it.
QRectF PageEditor::cursorRectangle() const {
    const QTextBlock block = cursor_.block();
    const QRectF bounds = document_->documentLayout()->blockBoundingRect(block);
    const QTextLayout* layout = block.layout();
    // A block not laid out yet has no line to measure, so its corner stands in, with a height of
    // at least 12 to keep the cursor visible.
    if (!layout || layout->lineCount() == 0)
        return QRectF(bounds.topLeft(), QSizeF(1, std::max(bounds.height(), 12.0)));
    // Lines count from the start of their block: position 125 in a block that starts at 120 is 5.
    const int inBlock = cursor_.position() - block.position();
    QTextLine line = layout->lineForTextPosition(inBlock);
    if (!line.isValid())
        line = layout->lineAt(layout->lineCount() - 1);
    const double x = line.cursorToX(inBlock);
    return QRectF(bounds.left() + x, bounds.top() + line.y(), 1, line.height());
}

int PageEditor::cursorPage() const {
    // The middle of the cursor decides, so that a line touching a page's edge is counted where
    // most of it stands.
    const double top = cursorRectangle().center().y();
    return std::clamp(int(std::floor(top / page_.textHeight())), 0, pageCount() - 1);
}

// Scrolls just far enough to show the cursor with 8 pixels around it, and not at all when it is
// already in view. A top at -20 lowers the bar by 20; rounding goes outward so that no fraction
// stays hidden.
void PageEditor::ensureCursorVisible() {
    const QRectF shown = toViewport(cursorRectangle()).adjusted(-8, -8, 8, 8);
    const QRect area = viewport()->rect();
    QScrollBar* vertical = verticalScrollBar();
    if (shown.top() < area.top())
        vertical->setValue(vertical->value() + int(std::floor(shown.top())));
    else if (shown.bottom() > area.bottom())
        vertical->setValue(vertical->value() + int(std::ceil(shown.bottom() - area.bottom())));
    QScrollBar* horizontal = horizontalScrollBar();
    if (shown.left() < area.left())
        horizontal->setValue(horizontal->value() + int(std::floor(shown.left())));
    else if (shown.right() > area.right())
        horizontal->setValue(horizontal->value() + int(std::ceil(shown.right() - area.right())));
}

void PageEditor::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), background);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double height = page_.textHeight();
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // The sheets are white whatever the desktop's colours, so default text must not take a light
    // colour from the palette.
    context.palette.setColor(QPalette::Text, Qt::black);
    // A position of -1 makes the layout draw no cursor; that covers both the dark half of a blink
    // and a view without focus.
    context.cursorPosition = hasFocus() && cursorShown_ ? cursor_.position() : -1;
    if (cursor_.hasSelection()) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = cursor_;
        selection.format.setBackground(palette().brush(QPalette::Highlight));
        selection.format.setForeground(palette().brush(QPalette::HighlightedText));
        context.selections.append(selection);
    }
    const QRectF shownArea = viewport()->rect();
    for (int page = 0, count = pageCount(); page < count; ++page) {
        const QRectF sheet = sheetRect(page);
        // Sheets run downward, so once one starts below the view the rest do too.
        if (sheet.top() > shownArea.bottom())
            break;
        // The test is widened by 4 pixels for the shadow, which reaches 3 beyond the sheet.
        if (!sheet.adjusted(0, 0, 4, 4).intersects(shownArea))
            continue;
        painter.fillRect(sheet.translated(3, 3), shadow);
        painter.fillRect(sheet, Qt::white);
        // Only this page's stretch of the layout is drawn on it; what a
        // frame puts beside the text may reach into the side margins.
        const QRectF area = textAreaRect(page);
        painter.save();
        painter.setClipRect(QRectF(sheet.left(), area.top(), sheet.width(), area.height()));
        // The order matters: the origin goes to the text area in pixels, then the scale applies,
        // and the last shift is in layout units and brings this page's stretch of the strip up to
        // the origin.
        painter.translate(area.topLeft());
        painter.scale(zoom_, zoom_);
        painter.translate(0, -page * height);
        // The clip is in layout units and lets the layout skip other pages: with a text height of
        // 900, page 2 covers 1800 to 2700. It starts left of zero to take in the side margin.
        context.clip = QRectF(-page_.textArea.left(), page * height, page_.sheet.width(), height);
        document_->documentLayout()->draw(&painter, context);
        painter.restore();
    }
}

// The viewport's own size is what the pages fit, and it changes after the
// editor's when a scroll bar comes or goes.
bool PageEditor::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Resize) {
        if (fitWidth_)
            fitWidth();
        // Runs even after fitWidth, which changes nothing when the zoom is already at a limit
        // although the viewport's size is new.
        updateScrollBars();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// The whole viewport is repainted instead of shifting its pixels, since the sheets are placed from
// the scroll bars when painted.
void PageEditor::scrollContentsBy(int, int) {
    viewport()->update();
}

bool PageEditor::event(QEvent* event) {
    // Tab types a tab here rather than moving the focus on.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab with Ctrl or Alt is left to the base class, so those combinations do not type.
        if (key->key() == Qt::Key_Tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            keyPressEvent(key);
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

// Handles keys that move the cursor or extend the selection, and returns false for others so that
// keyPressEvent can try them as edits.
bool PageEditor::moveByKey(QKeyEvent* event) {
    for (const KeyMove& move : keyMoves) {
        if (!event->matches(move.key))
            continue;
        QTextCursor cursor = cursor_;
        cursor.movePosition(move.operation, move.mode);
        moveCursor(cursor);
        ensureCursorVisible();
        return true;
    }
    const bool down =
        event->matches(QKeySequence::MoveToNextPage) || event->matches(QKeySequence::SelectNextPage);
    const bool up =
        event->matches(QKeySequence::MoveToPreviousPage) || event->matches(QKeySequence::SelectPreviousPage);
    if (!down && !up)
        return false;
    const bool extend =
        event->matches(QKeySequence::SelectNextPage) || event->matches(QKeySequence::SelectPreviousPage);
    // The cursor's place on the screen is taken before scrolling; afterwards the same point lies
    // over other text.
    const QRectF shown = toViewport(cursorRectangle());
    const double step = (down ? 1 : -1) * viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    const int before = bar->value();
    // The bar stops at its ends, so the value is read back below to see how far it really went.
    // With 600 asked from 1000 and a maximum of 1300, it moves 300 and leaves 300 for the cursor.
    bar->setValue(before + int(step));
    // The cursor keeps its place on the screen where the view could scroll
    // a whole screen, and moves the rest of the way itself.
    const double unscrolled = step - (bar->value() - before);
    QTextCursor cursor = cursor_;
    cursor.setPosition(positionAt(shown.center() + QPointF(0, unscrolled)),
                       extend ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    moveCursor(cursor);
    ensureCursorVisible();
    return true;
}

// Carries out one editing key on cursor_ and tells whether it was one. It returns true even when
// nothing changed, such as a copy without a selection, so the key goes no further.
bool PageEditor::editByKey(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy))
        copy();
    else if (event->matches(QKeySequence::Cut))
        cut();
    else if (event->matches(QKeySequence::Paste))
        paste();
    else if (event->matches(QKeySequence::Undo))
        undo();
    else if (event->matches(QKeySequence::Redo))
        redo();
    else if (event->matches(QKeySequence::SelectAll))
        selectAll();
    else if (event->matches(QKeySequence::Delete)) {
        if (!cursor_.hasSelection())
            cursor_.deleteChar();
        else
            cursor_.removeSelectedText();
    } else if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier)) {
        if (!cursor_.hasSelection())
            cursor_.deletePreviousChar();
        else
            cursor_.removeSelectedText();
    } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
        // Without a selection, the word ahead is selected first, so that one removal serves both
        // cases.
        if (!cursor_.hasSelection())
            cursor_.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
        cursor_.removeSelectedText();
    } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
        if (!cursor_.hasSelection())
            cursor_.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
        cursor_.removeSelectedText();
    } else if (event->matches(QKeySequence::InsertParagraphSeparator)) {
        cursor_.insertBlock();
    } else if (event->matches(QKeySequence::InsertLineSeparator)) {
        // A line separator breaks the line inside the paragraph, where insertBlock would start a
        // new one.
        cursor_.insertText(QString(QChar::LineSeparator));
    } else if (isTypedText(event->text()) && !(event->modifiers() & Qt::ControlModifier)) {
        // insertText replaces a selection if there is one. This branch comes near the end so that
        // the bound keys above are taken first.
        cursor_.insertText(event->text());
    } else {
        return false;
    }
    return true;
}

void PageEditor::keyPressEvent(QKeyEvent* event) {
    if (moveByKey(event))
        return;
    // Taken before the edit, because editByKey changes cursor_ in place and leaves no other trace
    // of where it was.
    const int position = cursor_.position();
    const int anchor = cursor_.anchor();
    if (!editByKey(event)) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    restartBlinking();
    ensureCursorVisible();
    viewport()->update();
    if (cursor_.position() != position)
        emit cursorPositionChanged();
    if (cursor_.anchor() != anchor || cursor_.position() != position)
        emit selectionChanged();
}

void PageEditor::inputMethodEvent(QInputMethodEvent* event) {
    // A replacement with an empty commit string is let through as well, since it deletes text.
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        const int position = cursor_.position();
        if (event->replacementLength() > 0) {
            // The start is relative to the cursor: at position 10, a start of -3 with length 3
            // selects 7 to 10, which insertText then replaces.
            cursor_.setPosition(position + event->replacementStart());
            cursor_.setPosition(position + event->replacementStart() + event->replacementLength(),
                                QTextCursor::KeepAnchor);
        }
        cursor_.insertText(event->commitString());
        emit cursorPositionChanged();
        emit selectionChanged();
        ensureCursorVisible();
    }
    event->accept();
}

QVariant PageEditor::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
    case Qt::ImCursorRectangle:
        return toViewport(cursorRectangle()).toRect();
    case Qt::ImFont:
        return cursor_.charFormat().font();
    // Counted from the start of the block, to match the surrounding text, which is the block's
    // text and not the document's.
    case Qt::ImCursorPosition:
        return cursor_.position() - cursor_.block().position();
    case Qt::ImSurroundingText:
        return cursor_.block().text();
    case Qt::ImCurrentSelection:
        return cursor_.selectedText();
    case Qt::ImAnchorPosition:
        return cursor_.anchor() - cursor_.block().position();
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// Places the cursor, or extends the selection with Shift, and begins a drag that mouseMoveEvent
// carries on from the anchor left here.
void PageEditor::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    QTextCursor cursor = cursor_;
    cursor.setPosition(positionAt(event->position()), event->modifiers() & Qt::ShiftModifier
                                                          ? QTextCursor::KeepAnchor
                                                          : QTextCursor::MoveAnchor);
    selecting_ = true;
    moveCursor(cursor);
}

void PageEditor::mouseMoveEvent(QMouseEvent* event) {
    // The buttons are checked as well as the flag, so a release that never reached the editor does
    // not leave the selection following the pointer.
    if (!selecting_ || !(event->buttons() & Qt::LeftButton))
        return;
    QTextCursor cursor = cursor_;
    cursor.setPosition(positionAt(event->position()), QTextCursor::KeepAnchor);
    moveCursor(cursor);
    // A drag past the edge of the view scrolls it, because the cursor has gone to text outside.
    ensureCursorVisible();
}

void PageEditor::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        selecting_ = false;
}

void PageEditor::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    QTextCursor cursor = cursor_;
    cursor.setPosition(positionAt(event->position()));
    cursor.select(QTextCursor::WordUnderCursor);
    moveCursor(cursor);
}

void PageEditor::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        // One notch of a usual wheel is 120 and zooms by 1.1. Finer devices send parts of it: 60
        // gives half a step, about 1.049, and two of those make a full one.
        const double steps = event->angleDelta().y() / 120.0;
        if (steps != 0)
            setZoom(zoom_ * std::pow(1.1, steps));
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void PageEditor::focusInEvent(QFocusEvent* event) {
    restartBlinking();
    viewport()->update();
    QAbstractScrollArea::focusInEvent(event);
}

void PageEditor::focusOutEvent(QFocusEvent* event) {
    // Only the timer is stopped; paintEvent leaves the cursor out while the focus is elsewhere.
    blink_.stop();
    viewport()->update();
    QAbstractScrollArea::focusOutEvent(event);
}

// Shows the cursor at once and starts a full interval, so that it stays visible while it is being
// moved or typed with.
void PageEditor::restartBlinking() {
    cursorShown_ = true;
    // The flash time covers on and off together, so 1000 ms toggles every 500. When it is zero or
    // less the timer stays off and the cursor remains shown.
    const int interval = QGuiApplication::styleHints()->cursorFlashTime() / 2;
    if (hasFocus() && interval > 0)
        blink_.start(interval, this);
    else
        blink_.stop();
}

void PageEditor::timerEvent(QTimerEvent* event) {
    if (event->timerId() != blink_.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    cursorShown_ = !cursorShown_;
    // Only the strip around the cursor is repainted, with 2 pixels to spare for rounding under
    // zoom.
    viewport()->update(toViewport(cursorRectangle()).toAlignedRect().adjusted(-2, -2, 2, 2));
}

// Offers the selection as plain text and as HTML. Without a selection the clipboard keeps what it
// holds.
void PageEditor::copy() {
    if (!cursor_.hasSelection())
        return;
    const QTextDocumentFragment fragment(cursor_);
    auto* data = new QMimeData;
    QString text = fragment.toPlainText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    data->setText(text);
    data->setHtml(fragment.toHtml());
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

void PageEditor::cut() {
    if (!cursor_.hasSelection())
        return;
    copy();
    // The text is removed in place and not through moveCursor, so the signals are emitted by hand.
    cursor_.removeSelectedText();
    emit cursorPositionChanged();
    emit selectionChanged();
}

// A paste takes the clipboard as Word pastes it.
void PageEditor::paste() {
    emit pasteRequested();
}

void PageEditor::selectAll() {
    QTextCursor cursor = cursor_;
    cursor.select(QTextCursor::Document);
    moveCursor(cursor);
}

void PageEditor::undo() {
    const int position = cursor_.position();
    // Passing the cursor lets the document move it to where the change was undone, which may be
    // out of view.
    document_->undo(&cursor_);
    if (cursor_.position() != position)
        emit cursorPositionChanged();
    emit selectionChanged();
    ensureCursorVisible();
}

void PageEditor::redo() {
    const int position = cursor_.position();
    document_->redo(&cursor_);
    if (cursor_.position() != position)
        emit cursorPositionChanged();
    emit selectionChanged();
    ensureCursorVisible();
}

// Switches a format on unless it is already on throughout: a half bold selection becomes all bold,
// and the next call makes none of it bold. Without a selection, the format at the cursor decides.
void PageEditor::toggleCharFormat(const std::function<bool(const QTextCharFormat&)>& has,
                                  const std::function<void(QTextCharFormat&, bool)>& set) {
    bool everywhere = true;
    if (!cursor_.hasSelection()) {
        everywhere = has(cursor_.charFormat());
    } else {
        const int start = cursor_.selectionStart();
        const int end = cursor_.selectionEnd();
        // Visits the blocks the selection touches and stops at the first piece of text that lacks
        // the format.
        for (QTextBlock block = document_->findBlock(start);
             block.isValid() && block.position() < end && everywhere; block = block.next())
            for (auto item = block.begin(); !item.atEnd(); ++item) {
                const QTextFragment fragment = item.fragment();
                // Pieces that merely touch the selection do not count: one covering 0 to 5 is
                // skipped when the selection starts at 5.
                if (fragment.position() + fragment.length() <= start || fragment.position() >= end)
                    continue;
                if (!has(fragment.charFormat())) {
                    everywhere = false;
                    break;
                }
            }
    }
    // Starts empty and gets only what `set` writes, so the merge leaves fonts, colours and other
    // formats as they are. Without a selection, it applies to the text typed next.
    QTextCharFormat change;
    set(change, !everywhere);
    cursor_.mergeCharFormat(change);
    viewport()->update();
}

} // namespace wordprogram
