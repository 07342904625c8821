/*
 * Places and sizes Word frames through property puts, and reaches single frames through their
 * collection. Frames::Add and Frames::Item each return a Frame, on which the setters then work.
 */
#include "word/frames.h"

#include "platform/typelib/word_library.h"

namespace word {

using automation::memberId;

namespace ids = typelib::word;

void Frame::setHeight(float points) const {
    put(memberId(ids::frame, "Height"), points);
}

void Frame::setWidth(float points) const {
    put(memberId(ids::frame, "Width"), points);
}

void Frame::setVerticalPosition(float points) const {
    put(memberId(ids::frame, "VerticalPosition"), points);
}

void Frame::setHorizontalPosition(float points) const {
    put(memberId(ids::frame, "HorizontalPosition"), points);
}

void Frame::setHorizontalDistanceFromText(float points) const {
    put(memberId(ids::frame, "HorizontalDistanceFromText"), points);
}

void Frame::setVerticalDistanceFromText(float points) const {
    put(memberId(ids::frame, "VerticalDistanceFromText"), points);
}

void Frame::Select() const {
    method(memberId(ids::frame, "Select"));
}

// The parameter hides the class of the same name here. Its variant() hands Word the range object
// itself, not its text.
Frame Frames::Add(const Range& Range) const {
    return Frame(objectOf(method(memberId(ids::frames, "Add"), {Range.variant()})));
}

// The index goes to Word unchanged, so the first frame is 1, not 0.
Frame Frames::Item(std::int32_t Index) const {
    return Frame(objectOf(method(memberId(ids::frames, "Item"), {com::Variant(Index)})));
}

} // namespace word
