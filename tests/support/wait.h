#pragma once

#include <functional>

namespace testsupport {

// Checks `done` until it holds, running `between` after every check that
// fails (by default a sleep of a few milliseconds); false when
// `milliseconds` pass first.
bool waitFor(const std::function<bool()>& done, int milliseconds = 15000,
             const std::function<void()>& between = {});

} // namespace testsupport
