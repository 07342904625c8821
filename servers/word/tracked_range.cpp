#include "servers/word/tracked_range.h"

#include <algorithm>

namespace wordserver {

namespace {

std::pair<int, int> clamped(const LivePositions& positions, int start, int end) {
    const int last = positions.last();
    start = std::clamp(start, 0, last);
    return {start, std::clamp(end, start, last)};
}

} // namespace

TrackedRange::TrackedRange(QTextDocument& document, int start, int end)
    : positions_(LivePositions::of(document)) {
    const auto [first, last] = clamped(*positions_, start, end);
    start_ = positions_->add(first, false);
    end_ = positions_->add(last, true);
}

TrackedRange::~TrackedRange() {
    positions_->remove(start_);
    positions_->remove(end_);
}

int TrackedRange::start() const {
    return positions_->position(start_);
}

int TrackedRange::end() const {
    return std::max(positions_->position(start_), positions_->position(end_));
}

void TrackedRange::set(int start, int end) {
    const auto [first, last] = clamped(*positions_, start, end);
    positions_->move(start_, first);
    positions_->move(end_, last);
}

} // namespace wordserver
