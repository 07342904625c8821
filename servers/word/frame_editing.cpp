#include "servers/word/frame_editing.h"

#include "servers/word/document_model.h"
#include "servers/word/layout_units.h"

#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace wordserver {

namespace {

constexpr int markerProperty = QTextFormat::UserProperty + 20;
constexpr int widthProperty = QTextFormat::UserProperty + 21;
constexpr int heightProperty = QTextFormat::UserProperty + 22;
constexpr int horizontalPositionProperty = QTextFormat::UserProperty + 23;
constexpr int verticalPositionProperty = QTextFormat::UserProperty + 24;
constexpr int horizontalDistanceProperty = QTextFormat::UserProperty + 25;
constexpr int verticalDistanceProperty = QTextFormat::UserProperty + 26;

void collectFrames(QTextFrame* frame, std::vector<QTextFrame*>& frames) {
    for (QTextFrame* child : frame->childFrames()) {
        if (isWordFrame(*child))
            frames.push_back(child);
        collectFrames(child, frames);
    }
}

QTextFrameFormat formatFor(QTextFrameFormat format, const FrameSettings& settings) {
    format.setProperty(markerProperty, true);
    format.setProperty(widthProperty, settings.width);
    format.setProperty(heightProperty, settings.height);
    format.setProperty(horizontalPositionProperty, settings.horizontalPosition);
    format.setProperty(verticalPositionProperty, settings.verticalPosition);
    format.setProperty(horizontalDistanceProperty, settings.horizontalDistanceFromText);
    format.setProperty(verticalDistanceProperty, settings.verticalDistanceFromText);
    format.setPosition(QTextFrameFormat::FloatLeft);
    format.setBorder(0);
    format.setPadding(0);
    const double top = toLayout(std::max(0.0, settings.verticalPosition));
    const double below = toLayout(settings.verticalDistanceFromText);
    format.setWidth(settings.width > 0 ? QTextLength(QTextLength::FixedLength, toLayout(settings.width))
                                       : QTextLength());
    // The engine keeps text off a floating frame's own height only, not
    // off its top and bottom margins: the frame is drawn lower by its top
    // margin and made as much taller again, with the distance below it, so
    // that the text keeps off every part of it. The frame draws no border,
    // so the extra height shows nowhere.
    format.setHeight(settings.height > 0
                         ? QTextLength(QTextLength::FixedLength, top + toLayout(settings.height) + below)
                         : QTextLength());
    format.setLeftMargin(toLayout(std::max(0.0, settings.horizontalPosition)));
    format.setTopMargin(top);
    format.setRightMargin(toLayout(settings.horizontalDistanceFromText));
    format.setBottomMargin(settings.height > 0 ? 0.0 : below);
    return format;
}

// The engine lays out again only what a change touched; the text after a
// floating frame flows around it, so it is laid out again too.
void flowAround(QTextFrame& frame) {
    QTextDocument& document = *frame.document();
    const int from = std::max(0, frame.firstPosition() - 1);
    document.markContentsDirty(from, document.characterCount() - from);
}

// The engine keeps an empty paragraph before every frame, which would push
// the frame down by a line from where its position puts it: the paragraph
// takes no height.
void collapsePlaceholder(QTextFrame& frame) {
    QTextDocument& document = *frame.document();
    const QTextBlock before = document.findBlock(frame.firstPosition() - 1);
    if (!before.isValid() || before.length() != 1)
        return;
    QTextBlockFormat format = before.blockFormat();
    if (format.lineHeightType() == QTextBlockFormat::FixedHeight && format.lineHeight() == 0)
        return;
    format.setLineHeight(0, QTextBlockFormat::FixedHeight);
    format.setTopMargin(0);
    format.setBottomMargin(0);
    QTextCursor cursor(before);
    cursor.setBlockFormat(format);
}

// A picture's own size, in points: its pixels on the 96 dots-per-inch device.
QSizeF naturalSize(const QTextDocument& document, const QTextImageFormat& format) {
    const QImage image = document.resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
    if (image.isNull())
        return QSizeF(toPoints(format.width()), toPoints(format.height()));
    return QSizeF(toPoints(image.width()), toPoints(image.height()));
}

// Scales the pictures of the frame's own paragraphs to its measures.
void fitPictures(QTextFrame& frame, const FrameSettings& settings) {
    QTextDocument& document = *frame.document();
    for (auto item = frame.begin(); !item.atEnd(); ++item) {
        const QTextBlock block = item.currentBlock();
        if (!block.isValid())
            continue;
        for (auto part = block.begin(); !part.atEnd(); ++part) {
            const QTextFragment fragment = part.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat image = fragment.charFormat().toImageFormat();
            const QSizeF size = fittedToFrame(naturalSize(document, image), settings);
            if (std::abs(toLayout(size.width()) - image.width()) < 0.01 &&
                std::abs(toLayout(size.height()) - image.height()) < 0.01)
                continue;
            image.setWidth(toLayout(size.width()));
            image.setHeight(toLayout(size.height()));
            QTextCursor cursor(&document);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
        }
    }
}

// Puts [start, end) of one paragraph's text (or of several) into a
// paragraph of its own at `at`, and returns that paragraph's bounds.
std::pair<int, int> moveIntoOwnParagraph(QTextDocument& document, int start, int end, int at) {
    QTextCursor cut(&document);
    cut.setPosition(start);
    cut.setPosition(end, QTextCursor::KeepAnchor);
    const QTextDocumentFragment text = cut.selection();
    const QTextCharFormat format = cut.charFormat();
    cut.removeSelectedText();
    if (at > start)
        at -= end - start;
    QTextCursor paste(&document);
    paste.setPosition(at);
    paste.insertBlock(paste.blockFormat(), format);
    paste.setPosition(at);
    paste.insertFragment(text);
    return {at, paste.position()};
}

} // namespace

bool isWordFrame(const QTextFrame& frame) {
    return !qobject_cast<const QTextTable*>(&frame) && frame.frameFormat().boolProperty(markerProperty);
}

std::vector<QTextFrame*> documentFrames(const QTextDocument& document) {
    std::vector<QTextFrame*> frames;
    collectFrames(document.rootFrame(), frames);
    std::sort(frames.begin(), frames.end(), [](QTextFrame* left, QTextFrame* right) {
        return left->firstPosition() < right->firstPosition();
    });
    return frames;
}

QTextFrame* frameAt(const QTextDocument& document, int position) {
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    cursor.setPosition(std::clamp(position, 0, document.characterCount() - 1));
    for (QTextFrame* frame = cursor.currentFrame(); frame; frame = frame->parentFrame())
        if (isWordFrame(*frame))
            return frame;
    return nullptr;
}

QTextFrame* addFrame(DocumentModel& model, int start, int end, const FrameSettings& settings) {
    QTextDocument& document = model.engine();
    start = model.clamp(start);
    end = std::clamp(end, start, model.end());
    model.requireSameContainer(start, end);

    QTextBlock first = document.findBlock(start);
    QTextBlock last = document.findBlock(end > start ? end - 1 : end);
    int from = first.position();
    int to = last.position() + last.length() - 1;
    // A frame holds whole paragraphs and never another frame. Part of a
    // paragraph becomes a paragraph of its own, framed before the one it
    // came from, which keeps the rest of its text; what lies in a frame
    // already is framed in a new one right after that frame.
    QTextFrame* holder = frameAt(document, start);
    const bool part = start != end && first == last && (start != from || end < to);
    if (!holder && !part)
        model.requireSameContainer(from, to);
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    if (holder) {
        if (!part) {
            start = std::max(from, holder->firstPosition());
            end = std::min(to, holder->lastPosition());
        }
        std::tie(from, to) = moveIntoOwnParagraph(document, start, end, holder->lastPosition() + 1);
    } else if (part) {
        std::tie(from, to) = moveIntoOwnParagraph(document, start, end, from);
    }
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    QTextFrame* frame = cursor.insertFrame(wordFrameFormat(settings));
    if (!frame) {
        cursor.endEditBlock();
        throw std::invalid_argument("the paragraphs from " + std::to_string(from) + " to " +
                                    std::to_string(to) + " cannot be put into one frame");
    }
    // The paragraphs' last end went into the frame as its end mark; the
    // paragraph end left behind the frame would make an empty paragraph.
    const int after = frame->lastPosition() + 1;
    if (after < model.end() && document.characterAt(after) == QChar::ParagraphSeparator) {
        QTextCursor stray(&document);
        stray.setPosition(after);
        stray.deleteChar();
    }
    collapsePlaceholder(*frame);
    cursor.endEditBlock();
    flowAround(*frame);
    model.markChanged();
    return frame;
}

QTextFrameFormat wordFrameFormat(const FrameSettings& settings) {
    return formatFor(QTextFrameFormat(), settings);
}

FrameSettings frameSettings(const QTextFrame& frame) {
    QTextFrameFormat format = frame.frameFormat();
    FrameSettings settings;
    settings.width = format.doubleProperty(widthProperty);
    settings.height = format.doubleProperty(heightProperty);
    settings.horizontalPosition = format.doubleProperty(horizontalPositionProperty);
    settings.verticalPosition = format.doubleProperty(verticalPositionProperty);
    settings.horizontalDistanceFromText = format.doubleProperty(horizontalDistanceProperty);
    settings.verticalDistanceFromText = format.doubleProperty(verticalDistanceProperty);
    return settings;
}

void applyFrameSettings(QTextFrame& frame, const FrameSettings& settings) {
    QTextCursor edit(frame.document());
    edit.beginEditBlock();
    frame.setFrameFormat(formatFor(frame.frameFormat(), settings));
    fitPictures(frame, settings);
    collapsePlaceholder(frame);
    edit.endEditBlock();
    flowAround(frame);
}

QSizeF fittedToFrame(QSizeF size, const FrameSettings& frame) {
    double scale = std::numeric_limits<double>::infinity();
    if (frame.width > 0 && size.width() > 0)
        scale = std::min(scale, frame.width / size.width());
    if (frame.height > 0 && size.height() > 0)
        scale = std::min(scale, frame.height / size.height());
    return std::isfinite(scale) ? size * scale : size;
}

int frameContentStart(const QTextFrame& frame) {
    return frame.firstPosition();
}

int frameContentEnd(const QTextFrame& frame) {
    return frame.lastPosition();
}

} // namespace wordserver
