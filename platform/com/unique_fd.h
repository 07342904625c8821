/*
 * Ownership moves but never copies: release empties the source to -1, and reset, which the
 * destructor also calls, closes what was held.
 */
#pragma once

#include <unistd.h>
#include <utility>

namespace com {

// Owns one file descriptor and closes it.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int descriptor) : descriptor_(descriptor) {}
    UniqueFd(UniqueFd&& other) noexcept : descriptor_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        // On self-move, release has already left -1 here, so reset closes nothing and puts the
        // descriptor back.
        reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return descriptor_; }
    explicit operator bool() const { return descriptor_ >= 0; }
    // The caller must now close the result.
    int release() { return std::exchange(descriptor_, -1); }
    void reset(int descriptor = -1) {
        int old = std::exchange(descriptor_, descriptor);
        if (old >= 0)
            ::close(old);
    }

private:
    int descriptor_ = -1;
};

} // namespace com
