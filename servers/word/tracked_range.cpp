#include "servers/word/tracked_range.h"

#include <QTextDocument>
#include <algorithm>

namespace wordserver {

TrackedRange::TrackedRange(QTextDocument& document, int start, int end) : start_(&document), end_(&document) {
    end_.setKeepPositionOnInsert(true);
    set(start, end);
}

int TrackedRange::start() const {
    return start_.position();
}

int TrackedRange::end() const {
    return std::max(start_.position(), end_.position());
}

void TrackedRange::set(int start, int end) {
    int last = start_.document()->characterCount() - 1;
    start = std::clamp(start, 0, last);
    end = std::clamp(end, start, last);
    start_.setPosition(start);
    end_.setPosition(end);
}

} // namespace wordserver
