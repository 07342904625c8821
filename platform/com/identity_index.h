#pragma once

#include "platform/com/unknown.h"

#include <bit>
#include <cstdint>
#include <vector>

namespace com::remote {

// Slot numbers found by the identity of the object each slot holds: an
// open-addressing table of four bytes a bucket, probed linearly, without
// tombstones, so that objects coming and going leave it as fast as it was.
// `IdentityOf` gives the identity a slot holds; it is asked only of slots
// in the index.
template <class IdentityOf> class IdentityIndex {
public:
    static constexpr std::uint32_t NONE = UINT32_MAX;

    explicit IdentityIndex(IdentityOf identityOf) : identityOf_(identityOf) {}

    std::uint32_t find(IUnknown* identity) const {
        if (buckets_.empty())
            return NONE;
        for (std::size_t at = home(identity);; at = next(at)) {
            const std::uint32_t slot = buckets_[at];
            if (slot == NONE || identityOf_(slot) == identity)
                return slot;
        }
    }

    // `slot`, which holds an identity not in the index yet.
    void insert(std::uint32_t slot) {
        // At most four buckets in five taken keeps probes short.
        if ((count_ + 1) * 5 > buckets_.size() * 4)
            grow();
        place(slot);
        ++count_;
    }

    void erase(IUnknown* identity) {
        if (buckets_.empty())
            return;
        std::size_t hole = home(identity);
        while (buckets_[hole] != NONE && identityOf_(buckets_[hole]) != identity)
            hole = next(hole);
        if (buckets_[hole] == NONE)
            return;
        --count_;
        // Later slots of the run move back into the hole unless that would
        // put them before their home bucket.
        for (std::size_t at = next(hole); buckets_[at] != NONE; at = next(at)) {
            const std::size_t wanted = home(identityOf_(buckets_[at]));
            const bool between =
                hole <= at ? (hole < wanted && wanted <= at) : (hole < wanted || wanted <= at);
            if (between)
                continue;
            buckets_[hole] = buckets_[at];
            hole = at;
        }
        buckets_[hole] = NONE;
    }

    void clear() {
        buckets_ = {};
        count_ = 0;
    }

private:
    std::size_t home(IUnknown* identity) const {
        // Fibonacci hashing: the multiply spreads the low bits, which
        // alignment leaves alike, over the high ones taken.
        const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(identity));
        return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    std::size_t next(std::size_t at) const { return (at + 1) & (buckets_.size() - 1); }

    void place(std::uint32_t slot) {
        std::size_t at = home(identityOf_(slot));
        while (buckets_[at] != NONE)
            at = next(at);
        buckets_[at] = slot;
    }

    void grow() {
        std::vector<std::uint32_t> old = std::move(buckets_);
        const std::size_t size = old.empty() ? 16 : old.size() * 2;
        buckets_.assign(size, NONE);
        shift_ = 64 - std::countr_zero(size);
        for (std::uint32_t slot : old)
            if (slot != NONE)
                place(slot);
    }

    IdentityOf identityOf_;
    std::vector<std::uint32_t> buckets_;
    std::size_t count_ = 0;
    int shift_ = 64;
};

} // namespace com::remote
