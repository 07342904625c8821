/*
 * Polls a condition until it holds or a deadline passes, on a steady clock that changes of the
 * system time do not move.
 */
#include "tests/support/wait.h"

#include <chrono>
#include <thread>

namespace testsupport {

bool waitFor(const std::function<bool()>& done, int milliseconds, const std::function<void()>& between) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done()) {
        // Looked at only after a failed check, so `done` runs at least once.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (between)
            between();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace testsupport
