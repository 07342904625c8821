#pragma once

#include <cstddef>
#include <cstdint>

namespace com::wire {

// Copies the `count` words of values held packed, of the kinds `kinds`,
// from `from` (as they lie in a frame, in any alignment) to `to`, and
// tells whether every kind is one that can be packed and every word fits
// its kind: an empty value's is 0, a number's anything, a text's an index
// below `texts`, an error's code 32 bits wide, a Boolean's 0 or 1.
// Every word is copied, whether or not they all fit.
bool copyPackedWords(const std::uint8_t* kinds, const std::uint8_t* from, std::uint64_t* to,
                     std::size_t count, std::size_t texts);

// The two ways of doing it, each on its own, so that both can be tried
// on any machine that has them: one for every processor, one for those
// with 256-bit integer vectors (which copyPackedWords takes where it can).
bool copyPackedWordsPortably(const std::uint8_t* kinds, const std::uint8_t* from, std::uint64_t* to,
                             std::size_t count, std::size_t texts);
bool haveWideVectors();
bool copyPackedWordsWide(const std::uint8_t* kinds, const std::uint8_t* from, std::uint64_t* to,
                         std::size_t count, std::size_t texts);

} // namespace com::wire
