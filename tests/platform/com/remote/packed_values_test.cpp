#include "platform/com/packed_values.h"

#include <bit>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace com {
namespace {

using Copy = bool (*)(const std::uint8_t*, const std::uint8_t*, std::uint64_t*, std::size_t, std::size_t);

std::uint8_t kindOf(VarType type) {
    return static_cast<std::uint8_t>(type);
}

// Values of every kind in turn, their words as they lie in a frame: one
// byte in, so that no word is aligned.
struct Frame {
    std::vector<std::uint8_t> kinds;
    std::vector<std::uint64_t> words;

    explicit Frame(std::size_t count) {
        const VarType cycle[] = {VarType::R8, VarType::BStr, VarType::Bool, VarType::Error, VarType::Empty};
        for (std::size_t i = 0; i < count; ++i) {
            const VarType kind = cycle[i % 5];
            kinds.push_back(kindOf(kind));
            words.push_back(kind == VarType::R8      ? std::bit_cast<std::uint64_t>(-1.5 - double(i))
                            : kind == VarType::BStr  ? i % 3
                            : kind == VarType::Bool  ? i % 2
                            : kind == VarType::Error ? 0x800A07E7u
                                                     : 0);
        }
    }
    bool copy(Copy how, std::vector<std::uint64_t>& to, std::size_t texts = 3) const {
        std::vector<std::uint8_t> bytes(1 + words.size() * sizeof(std::uint64_t));
        if (!words.empty())
            std::memcpy(bytes.data() + 1, words.data(), words.size() * sizeof(std::uint64_t));
        to.assign(words.size(), 0x5A5A5A5A5A5A5A5Au);
        return how(kinds.data(), bytes.data() + 1, to.data(), words.size(), texts);
    }
};

std::vector<std::pair<std::string, Copy>> ways() {
    std::vector<std::pair<std::string, Copy>> all = {{"portably", copyPackedWordsPortably},
                                                     {"as chosen", copyPackedWords}};
    if (haveWideVectors())
        all.emplace_back("with wide vectors", copyPackedWordsWide);
    return all;
}

// Every word is copied as it lies, whichever way, for counts that end
// inside a group of four and outside one.
TEST(PackedWords, WordsThatFitTheirKindsAreCopiedAsTheyLie) {
    for (const auto& [way, copy] : ways())
        for (std::size_t count : {0u, 1u, 3u, 4u, 5u, 8u, 13u, 1000u}) {
            const Frame frame(count);
            std::vector<std::uint64_t> copied;
            EXPECT_TRUE(frame.copy(copy, copied)) << way << ", " << count;
            EXPECT_EQ(copied, frame.words) << way << ", " << count;
        }
}

// A word that does not fit its kind, or a kind that cannot be packed, is
// found wherever it stands: at the start, inside the groups of four, and
// in the last few elements that fill no group.
TEST(PackedWords, AWordThatDoesNotFitItsKindIsFoundWhereverItStands) {
    const struct {
        const char* what;
        VarType kind;
        std::uint64_t word;
    } faults[] = {
        {"a word beside an empty value", VarType::Empty, 1},
        {"a text that is not there", VarType::BStr, 3},
        {"a text of a far index", VarType::BStr, UINT64_MAX},
        {"a Boolean neither 0 nor 1", VarType::Bool, 2},
        {"an error code wider than 32 bits", VarType::Error, std::uint64_t{1} << 32},
        {"a date, which is not packed", VarType::Date, 0},
        {"a kind past every kind", static_cast<VarType>(0xFF), 0},
    };
    constexpr std::size_t count = 11;
    for (const auto& [way, copy] : ways())
        for (const auto& fault : faults)
            for (std::size_t at : {0u, 5u, 7u, 9u, 10u}) {
                Frame frame(count);
                frame.kinds[at] = kindOf(fault.kind);
                frame.words[at] = fault.word;
                std::vector<std::uint64_t> copied;
                EXPECT_FALSE(frame.copy(copy, copied)) << way << ": " << fault.what << " at " << at;
            }
    // Without texts, no index fits.
    for (const auto& [way, copy] : ways()) {
        std::vector<std::uint64_t> copied;
        EXPECT_FALSE(Frame(6).copy(copy, copied, 0)) << way;
    }
}

// The largest word each kind allows still fits.
TEST(PackedWords, TheLargestWordOfEachKindFits) {
    for (const auto& [way, copy] : ways()) {
        Frame frame(9);
        frame.kinds = {kindOf(VarType::Error), kindOf(VarType::BStr), kindOf(VarType::Bool),
                       kindOf(VarType::R8),    kindOf(VarType::R8),   kindOf(VarType::Error),
                       kindOf(VarType::BStr),  kindOf(VarType::Bool), kindOf(VarType::Empty)};
        frame.words = {UINT32_MAX, 2, 1, UINT64_MAX, std::uint64_t{1} << 63, UINT32_MAX, 2, 1, 0};
        std::vector<std::uint64_t> copied;
        EXPECT_TRUE(frame.copy(copy, copied)) << way;
        EXPECT_EQ(copied, frame.words) << way;
    }
}

} // namespace
} // namespace com
