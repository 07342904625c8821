#pragma once

namespace wordserver {

// The object model measures in points; the engine lays out in pixels of a
// 96 dots-per-inch device, the resolution every length is converted with.
inline constexpr double layoutDotsPerInch = 96.0;
inline constexpr double pointsPerInch = 72.0;

constexpr double toLayout(double points) {
    return points * layoutDotsPerInch / pointsPerInch;
}
constexpr double toPoints(double layout) {
    return layout * pointsPerInch / layoutDotsPerInch;
}

} // namespace wordserver
