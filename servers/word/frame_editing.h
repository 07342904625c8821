#pragma once

#include <QSizeF>
#include <vector>

class QTextDocument;
class QTextFrame;
class QTextFrameFormat;

namespace wordserver {

class DocumentModel;

// A frame's measures in points, kept exactly as set; 0 for the width or
// the height means "as the content needs". Positions are measured from the
// top-left corner of the page's text area.
struct FrameSettings {
    double width = 0.0;
    double height = 0.0;
    double horizontalPosition = 0.0;
    double verticalPosition = 0.0;
    double horizontalDistanceFromText = 9.0;
    double verticalDistanceFromText = 0.0;

    friend bool operator==(const FrameSettings&, const FrameSettings&) = default;
};

// The document's frames (not tables) in document order.
std::vector<QTextFrame*> documentFrames(const QTextDocument& document);
// The innermost frame holding `position`, or null.
QTextFrame* frameAt(const QTextDocument& document, int position);
bool isWordFrame(const QTextFrame& frame);

// Puts [start, end) into a new frame. A frame holds whole paragraphs: a
// range of whole paragraphs (or an empty one, which stands for its
// paragraph) is framed where it is; part of a paragraph is taken out of it
// into a paragraph of its own, framed just before the paragraph, which
// keeps the rest of its text; a range inside a frame goes into a new frame
// right after that one, as frames never hold frames.
QTextFrame* addFrame(DocumentModel& model, int start, int end, const FrameSettings& settings = {});

FrameSettings frameSettings(const QTextFrame& frame);
// The engine's format for a frame with these settings.
QTextFrameFormat wordFrameFormat(const FrameSettings& settings);
// Stores the settings and has the engine draw the frame so: floated at the
// left, at its position, with the text kept off it by its distances, and
// the pictures in it scaled to fit it.
void applyFrameSettings(QTextFrame& frame, const FrameSettings& settings);
// A picture's size scaled to fit the frame's set measures, keeping its
// proportions.
QSizeF fittedToFrame(QSizeF size, const FrameSettings& frame);

// The frame's content: from its first position to its end mark.
int frameContentStart(const QTextFrame& frame);
int frameContentEnd(const QTextFrame& frame);

} // namespace wordserver
