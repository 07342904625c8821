#pragma once

#include "servers/word/live_positions.h"

#include <memory>

class QTextDocument;

namespace wordserver {

// Two positions of a document that follow its edits as a word processor's
// ranges do: text inserted before the range moves it, text inserted inside
// it grows it, text inserted at its end stays outside, and a collapsed range
// stays collapsed after text inserted at it.
class TrackedRange {
public:
    TrackedRange(QTextDocument& document, int start, int end);
    ~TrackedRange();
    TrackedRange(const TrackedRange&) = delete;
    TrackedRange& operator=(const TrackedRange&) = delete;

    int start() const;
    int end() const;
    bool isCollapsed() const { return start() == end(); }
    // Both bounds are clamped to the document; an end before the start is
    // moved to the start.
    void set(int start, int end);

private:
    // The start moves with text inserted at it; the end keeps its place, so
    // a collapsed range has its start pass its end, and reads as collapsed
    // at the start.
    std::shared_ptr<LivePositions> positions_;
    LivePositions::Id start_;
    LivePositions::Id end_;
};

} // namespace wordserver
