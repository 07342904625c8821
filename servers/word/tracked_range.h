#pragma once

#include "servers/word/live_positions.h"

#include <memory>

class QTextDocument;

namespace wordserver {

// Two positions of a document that follow its edits as a word processor's
// ranges do: text inserted before the span moves it, text inserted inside
// it grows it, text inserted at its end stays outside, and a collapsed span
// stays collapsed after text inserted at it.
//
// The span holds only the ids of its positions; its holder keeps the table
// they are in and hands it to each call, so that an object that already
// keeps the table (a Range, through its document) pays no more for it.
class TrackedSpan {
public:
    TrackedSpan(LivePositions& positions, int start, int end);
    TrackedSpan(const TrackedSpan&) = delete;
    TrackedSpan& operator=(const TrackedSpan&) = delete;

    // Gives the positions back; the span is not used after.
    void release(LivePositions& positions);

    int start(const LivePositions& positions) const;
    int end(const LivePositions& positions) const;
    // Both bounds are clamped to the document; an end before the start is
    // moved to the start.
    void set(LivePositions& positions, int start, int end);

private:
    // The start moves with text inserted at it; the end keeps its place, so
    // a collapsed span has its start pass its end, and reads as collapsed
    // at the start.
    LivePositions::Id start_;
    LivePositions::Id end_;
};

// A span that keeps its table itself.
class TrackedRange {
public:
    TrackedRange(QTextDocument& document, int start, int end);
    ~TrackedRange();
    TrackedRange(const TrackedRange&) = delete;
    TrackedRange& operator=(const TrackedRange&) = delete;

    int start() const { return span_.start(*positions_); }
    int end() const { return span_.end(*positions_); }
    bool isCollapsed() const { return start() == end(); }
    void set(int start, int end) { span_.set(*positions_, start, end); }

private:
    std::shared_ptr<LivePositions> positions_;
    TrackedSpan span_;
};

} // namespace wordserver
