#pragma once

namespace wordserver {

// 22 inches, in points: the longest page side, margin, frame measure or
// frame position a document takes.
inline constexpr double largestLength = 1584.0;

// A document's page, in points: an A4 sheet with a word processor's
// customary margins unless a file or a client says otherwise.
struct PageSettings {
    double pageWidth = 595.3;
    double pageHeight = 841.9;
    double topMargin = 72.0;
    double bottomMargin = 72.0;
    double leftMargin = 90.0;
    double rightMargin = 90.0;
    int orientation = 0; // 0 portrait, 1 landscape

    friend bool operator==(const PageSettings&, const PageSettings&) = default;
};

} // namespace wordserver
