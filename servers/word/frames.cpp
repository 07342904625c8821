/*
 * Serves a document's text frames to automation callers as a counted collection and as one object
 * for each frame. Calls arrive through the binding tables; item and add turn an index or a range
 * into a QTextFrame and wrap it together with the shared document reference. The frame object
 * stores no measures: reads take them from the engine's frame, and writes go through one checked
 * path that applies them and marks the model changed. Document positions and layout are left to
 * the helpers in frame_editing.h.
 */
#include "servers/word/frames.h"

#include "platform/typelib/word_library.h"
#include "servers/word/collection_index.h"
#include "servers/word/com_values.h"
#include "servers/word/document.h"
#include "servers/word/document_model.h"
#include "servers/word/frame_editing.h"
#include "servers/word/page_settings.h"
#include "servers/word/range.h"

#include <cmath>
#include <stdexcept>

namespace wordserver {

Frames::Frames(com::ComPtr<Document> document)
    : DispatchObject(typelib::word::frames), document_(std::move(document)) {}

// Defined here, where Document is a complete type, because destroying document_ may release the
// document.
Frames::~Frames() = default;

std::span<const Frames::Binding> Frames::bindings() {
    using typelib::word::frames;
    // Static because the returned span only points at the table, which has to outlive the call.
    static const Binding table[] = {
        {frames.idOf("Item"), &Frames::item},
        {frames.idOf("Count"), &Frames::count},
        {frames.idOf("Add"), &Frames::add},
    };
    return table;
}

com::Variant Frames::item(com::Arguments& arguments) {
    // The list is gathered anew on each call, so an index counts the frames as they are now. Index
    // 1 gives found[0], and adding a frame earlier in the document shifts the numbers after it.
    auto found = documentFrames(document_->model().engine());
    QTextFrame* frame = found[collectionIndex(arguments, 0, found.size(), "frames")];
    return objectValue(com::makeObject<Frame>(document_, frame));
}

com::Variant Frames::count(com::Arguments&) {
    return com::Variant(static_cast<std::int32_t>(documentFrames(document_->model().engine()).size()));
}

com::Variant Frames::add(com::Arguments& arguments) {
    const RangeBounds range = rangeArgument(arguments, 0, document_);
    // No settings are passed, so the new frame gets the FrameSettings defaults: sized by its
    // content, with 9 points kept free at its sides. It may not lie at the range given, so the
    // returned pointer is wrapped rather than the range looked up again.
    QTextFrame* frame = addFrame(document_->model(), range.start, range.end);
    return objectValue(com::makeObject<Frame>(document_, frame));
}

Frame::Frame(com::ComPtr<Document> document, QTextFrame* frame)
    : DispatchObject(typelib::word::frame), document_(std::move(document)), frame_(frame) {}

Frame::~Frame() = default;

std::span<const Frame::Binding> Frame::bindings() {
    using typelib::word::frame;
    // Entries with two methods can be read and set; Select and Range have one method each.
    static const Binding table[] = {
        {frame.idOf("Height"), &Frame::height, &Frame::putHeight},
        {frame.idOf("Width"), &Frame::width, &Frame::putWidth},
        {frame.idOf("VerticalPosition"), &Frame::verticalPosition, &Frame::putVerticalPosition},
        {frame.idOf("HorizontalPosition"), &Frame::horizontalPosition, &Frame::putHorizontalPosition},
        {frame.idOf("HorizontalDistanceFromText"), &Frame::horizontalDistanceFromText,
         &Frame::putHorizontalDistanceFromText},
        {frame.idOf("VerticalDistanceFromText"), &Frame::verticalDistanceFromText,
         &Frame::putVerticalDistanceFromText},
        {frame.idOf("Select"), &Frame::select},
        {frame.idOf("Range"), &Frame::range},
    };
    return table;
}

// The way the other methods reach the engine's frame. It must be called afresh in each of them, as
// an edit between two calls can destroy the frame and leave frame_ null.
QTextFrame& Frame::frame() const {
    document_->model();
    if (!frame_)
        throw std::runtime_error("the frame has been deleted from the document");
    return *frame_;
}

com::Variant Frame::read(double FrameSettings::*measure) const {
    return singleValue(frameSettings(frame()).*measure);
}

void Frame::change(com::Arguments& arguments, double FrameSettings::*measure, double smallest) {
    const double value = arguments.putSingle();
    // The finite test is needed because NaN compares false with both bounds and would pass them.
    // Both bounds are themselves accepted: with a smallest of 0, a height of 0 is taken and -0.5
    // is refused.
    if (!std::isfinite(value) || value < smallest || value > largestLength)
        arguments.fail(com::E_INVALIDARG, "was given " + std::to_string(value) + " points; it takes " +
                                              std::to_string(int(smallest)) + " to " +
                                              std::to_string(int(largestLength)) + " points");
    QTextFrame& target = frame();
    // applyFrameSettings takes the whole set, so the current settings are read first and one
    // member replaced; the other five keep their values.
    FrameSettings settings = frameSettings(target);
    settings.*measure = value;
    applyFrameSettings(target, settings);
    document_->model().markChanged();
}

com::Variant Frame::height(com::Arguments&) {
    return read(&FrameSettings::height);
}
void Frame::putHeight(com::Arguments& arguments) {
    change(arguments, &FrameSettings::height, 0.0);
}
com::Variant Frame::width(com::Arguments&) {
    return read(&FrameSettings::width);
}
void Frame::putWidth(com::Arguments& arguments) {
    change(arguments, &FrameSettings::width, 0.0);
}
com::Variant Frame::verticalPosition(com::Arguments&) {
    return read(&FrameSettings::verticalPosition);
}
void Frame::putVerticalPosition(com::Arguments& arguments) {
    // Positions may be negative, which puts the frame above the text area's corner, or left of it
    // for the horizontal one.
    change(arguments, &FrameSettings::verticalPosition, -largestLength);
}
com::Variant Frame::horizontalPosition(com::Arguments&) {
    return read(&FrameSettings::horizontalPosition);
}
void Frame::putHorizontalPosition(com::Arguments& arguments) {
    change(arguments, &FrameSettings::horizontalPosition, -largestLength);
}
com::Variant Frame::horizontalDistanceFromText(com::Arguments&) {
    return read(&FrameSettings::horizontalDistanceFromText);
}
void Frame::putHorizontalDistanceFromText(com::Arguments& arguments) {
    change(arguments, &FrameSettings::horizontalDistanceFromText, 0.0);
}
com::Variant Frame::verticalDistanceFromText(com::Arguments&) {
    return read(&FrameSettings::verticalDistanceFromText);
}
void Frame::putVerticalDistanceFromText(com::Arguments& arguments) {
    change(arguments, &FrameSettings::verticalDistanceFromText, 0.0);
}

com::Variant Frame::select(com::Arguments&) {
    QTextFrame& target = frame();
    document_->model().select(frameContentStart(target), frameContentEnd(target));
    return {};
}

com::Variant Frame::range(com::Arguments&) {
    QTextFrame& target = frame();
    // The end mark's position is the range's end, so the mark itself stays outside it.
    return objectValue(com::makeObject<Range>(document_, frameContentStart(target), frameContentEnd(target)));
}

} // namespace wordserver
