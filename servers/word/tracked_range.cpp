/*
 * Keeps a span's two bounds as entries in a LivePositions table, which supplies their current
 * places whenever they are read. The entries last until release() removes them; TrackedRange does
 * that in its destructor, while the holder of a bare TrackedSpan has to.
 */
#include "servers/word/tracked_range.h"

#include <algorithm>

namespace wordserver {

namespace {

// The end is clamped against the corrected start. With a last position of 10, (8, 3) gives (8, 8)
// and (12, 15) gives (10, 10).
std::pair<int, int> clamped(const LivePositions& positions, int start, int end) {
    const int last = positions.last();
    start = std::clamp(start, 0, last);
    return {start, std::clamp(end, start, last)};
}

} // namespace

TrackedSpan::TrackedSpan(LivePositions& positions, int start, int end) {
    const auto [first, last] = clamped(positions, start, end);
    start_ = positions.add(first, false);
    end_ = positions.add(last, true);
}

void TrackedSpan::release(LivePositions& positions) {
    positions.remove(start_);
    positions.remove(end_);
}

int TrackedSpan::start(const LivePositions& positions) const {
    return positions.position(start_);
}

int TrackedSpan::end(const LivePositions& positions) const {
    // Three units inserted at a span collapsed at 5 move the start to 8 and leave the end at 5;
    // the larger value, 8, keeps it collapsed.
    return std::max(positions.position(start_), positions.position(end_));
}

void TrackedSpan::set(LivePositions& positions, int start, int end) {
    const auto [first, last] = clamped(positions, start, end);
    positions.move(start_, first);
    positions.move(end_, last);
}

// The table has to be initialized before the span that registers in it, which the order of the
// member declarations ensures.
TrackedRange::TrackedRange(QTextDocument& document, int start, int end)
    : positions_(LivePositions::of(document)), span_(*positions_, start, end) {}

TrackedRange::~TrackedRange() {
    span_.release(*positions_);
}

} // namespace wordserver
