#include "platform/com/packed_values.h"

#include "platform/com/variant.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QUENLOW_WIDE_VECTORS 1
#endif

namespace com {

Variant PackedValues::valueAt(std::size_t i) const {
    const std::uint64_t word = words.at(i);
    switch (kinds.empty() ? packedR8 : kinds.at(i)) {
    case packedR8:
        return Variant(std::bit_cast<double>(word));
    case packedBStr:
        return Variant(texts.at(word));
    case packedBool:
        return Variant(word != 0);
    case packedError:
        return Variant::fromError(static_cast<HRESULT>(static_cast<std::uint32_t>(word)));
    default:
        return Variant();
    }
}

bool copyPackedWordsPortably(const std::uint8_t* kinds, const std::uint8_t* from, std::uint64_t* to,
                             std::size_t count, std::size_t texts) {
    if (count > 0)
        std::memcpy(to, from, count * sizeof(std::uint64_t));
    // Checked without a branch for each element, as their kinds are
    // mixed: each kind has the largest word it allows, and a kind that
    // cannot be packed allows none.
    std::array<std::uint64_t, 256> largest{};
    std::array<std::uint8_t, 256> refused;
    refused.fill(1);
    auto allow = [&](std::uint8_t kind, std::uint64_t largestWord) {
        largest[kind] = largestWord;
        refused[kind] = 0;
    };
    allow(packedEmpty, 0);
    allow(packedR8, UINT64_MAX);
    allow(packedBool, 1);
    allow(packedError, UINT32_MAX);
    if (texts > 0)
        allow(packedBStr, texts - 1);
    auto badAt = [&](std::size_t i) {
        const std::uint8_t kind = kinds[i];
        return refused[kind] | static_cast<unsigned>(to[i] > largest[kind]);
    };
    // Four at a time, each into a total of its own, so that one element's
    // check need not wait for the one before.
    unsigned bad0 = 0, bad1 = 0, bad2 = 0, bad3 = 0;
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        bad0 |= badAt(i);
        bad1 |= badAt(i + 1);
        bad2 |= badAt(i + 2);
        bad3 |= badAt(i + 3);
    }
    for (; i < count; ++i)
        bad0 |= badAt(i);
    return (bad0 | bad1 | bad2 | bad3) == 0;
}

#ifdef QUENLOW_WIDE_VECTORS

bool haveWideVectors() {
    return __builtin_cpu_supports("avx2");
}

// Four words at a time, checked as they are copied, so that the frame is
// read once: each word is held against the bound (exclusive) of its kind,
// found by comparing the kind with each kind that can be packed; a
// number's word is taken as 0 against a bound of 1, and a kind that
// cannot be packed matches none.
__attribute__((target("avx2"))) bool copyPackedWordsWide(const std::uint8_t* kinds, const std::uint8_t* from,
                                                         std::uint64_t* to, std::size_t count,
                                                         std::size_t texts) {
    const __m256i empty = _mm256_set1_epi64x(packedEmpty);
    const __m256i number = _mm256_set1_epi64x(packedR8);
    const __m256i text = _mm256_set1_epi64x(packedBStr);
    const __m256i error = _mm256_set1_epi64x(packedError);
    const __m256i boolean = _mm256_set1_epi64x(packedBool);
    const __m256i one = _mm256_set1_epi64x(1);
    const __m256i textBound = _mm256_set1_epi64x(static_cast<long long>(texts));
    const __m256i errorBound = _mm256_set1_epi64x(std::int64_t{1} << 32);
    const __m256i booleanBound = _mm256_set1_epi64x(2);
    // Unsigned comparison by signed comparison of the words with their
    // top bit flipped.
    const __m256i top = _mm256_set1_epi64x(INT64_MIN);
    __m256i fits = _mm256_set1_epi64x(-1);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        std::uint32_t fourKinds;
        std::memcpy(&fourKinds, kinds + i, sizeof fourKinds);
        const __m256i kind = _mm256_cvtepu8_epi64(_mm_cvtsi32_si128(static_cast<int>(fourKinds)));
        const __m256i word =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i * sizeof(std::uint64_t)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i), word);
        const __m256i isEmpty = _mm256_cmpeq_epi64(kind, empty);
        const __m256i isNumber = _mm256_cmpeq_epi64(kind, number);
        const __m256i isText = _mm256_cmpeq_epi64(kind, text);
        const __m256i isError = _mm256_cmpeq_epi64(kind, error);
        const __m256i isBoolean = _mm256_cmpeq_epi64(kind, boolean);
        const __m256i bound =
            _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(_mm256_or_si256(isEmpty, isNumber), one),
                                            _mm256_and_si256(isText, textBound)),
                            _mm256_or_si256(_mm256_and_si256(isError, errorBound),
                                            _mm256_and_si256(isBoolean, booleanBound)));
        const __m256i checked = _mm256_andnot_si256(isNumber, word);
        const __m256i below =
            _mm256_cmpgt_epi64(_mm256_xor_si256(bound, top), _mm256_xor_si256(checked, top));
        fits = _mm256_and_si256(fits, below);
    }
    const bool allFit = _mm256_movemask_epi8(fits) == -1;
    return copyPackedWordsPortably(kinds + i, from + i * sizeof(std::uint64_t), to + i, count - i, texts) &&
           allFit;
}

#else

bool haveWideVectors() {
    return false;
}

bool copyPackedWordsWide(const std::uint8_t* kinds, const std::uint8_t* from, std::uint64_t* to,
                         std::size_t count, std::size_t texts) {
    return copyPackedWordsPortably(kinds, from, to, count, texts);
}

#endif

bool copyPackedWords(const std::uint8_t* kinds, const std::uint8_t* from, std::uint64_t* to,
                     std::size_t count, std::size_t texts) {
    return haveWideVectors() ? copyPackedWordsWide(kinds, from, to, count, texts)
                             : copyPackedWordsPortably(kinds, from, to, count, texts);
}

} // namespace com
