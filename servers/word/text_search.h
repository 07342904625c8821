#pragma once

#include <QString>
#include <optional>

namespace wordserver {

struct SearchOptions {
    bool matchCase = false;
    bool matchWholeWord = false;
    bool forward = true;
};

// Where `needle` stands in `text` (the index of its first unit), searching
// from the start or, backwards, from the end.
std::optional<int> findText(const QString& text, const QString& needle, const SearchOptions& options);

} // namespace wordserver
