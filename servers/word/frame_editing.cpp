#include "servers/word/frame_editing.h"

#include "servers/word/document_model.h"
#include "servers/word/layout_units.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextTable>
#include <algorithm>
#include <stdexcept>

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
    format.setWidth(settings.width > 0 ? QTextLength(QTextLength::FixedLength, toLayout(settings.width))
                                       : QTextLength());
    format.setHeight(settings.height > 0 ? QTextLength(QTextLength::FixedLength, toLayout(settings.height))
                                         : QTextLength());
    format.setLeftMargin(toLayout(std::max(0.0, settings.horizontalPosition)));
    format.setTopMargin(toLayout(std::max(0.0, settings.verticalPosition)));
    format.setRightMargin(toLayout(settings.horizontalDistanceFromText));
    format.setBottomMargin(toLayout(settings.verticalDistanceFromText));
    return format;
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
    QTextBlock first = document.findBlock(start);
    QTextBlock last = document.findBlock(end > start ? end - 1 : end);
    const int from = first.position();
    const int to = last.position() + last.length() - 1;
    model.requireSameContainer(from, to);

    QTextCursor cursor(&document);
    cursor.beginEditBlock();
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
    cursor.endEditBlock();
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
    frame.setFrameFormat(formatFor(frame.frameFormat(), settings));
}

int frameContentStart(const QTextFrame& frame) {
    return frame.firstPosition();
}

int frameContentEnd(const QTextFrame& frame) {
    return frame.lastPosition();
}

} // namespace wordserver
