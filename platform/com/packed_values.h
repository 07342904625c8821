#pragma once

#include "platform/com/shared_text.h"
#include "platform/com/var_type.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace com {

class Variant;

// The packed form of an array of values: a kind byte and a word of eight
// bytes for each element, and the texts the words refer to.
//
// Arrays of a hundred thousand values travel between the stand-in Excel
// and its clients, and this form lets them go the whole way without a
// value being made for each element:
//
//  - A sheet keeps each column's rows as kind bytes and words in blocks
//    (servers/excel/column_values.h), the kinds numbered as here. Only a
//    text's word and an error's word differ there: they are looked up as
//    a column's rows are copied out.
//  - Value2 of an area (servers/excel/value_conversion.cpp) appends the
//    columns' kinds and words one after the other, which puts the rows of
//    each column together (first index fastest), gathers their texts into
//    one table shared by content, and drops the kinds when every element
//    is a number. The answer is a SafeArray that holds the result as it is.
//  - The value codec (platform/com/value_encoder.cpp and value_decoder.cpp)
//    writes such an array whole: numbers alone as one run of doubles,
//    values of several kinds as their
//    texts, then their kinds, then their words. The receiver copies those
//    three back into a PackedValues, checking every word against its kind
//    as it copies (copyPackedWords below), and holds the array packed in
//    the client's Variant.
//  - There valueAt and elementValue read one element as a value where it
//    lies. Only asking for every element as a value (elements()) or for an
//    element to write (element()) makes the values, once for the whole
//    array.
//
// The contract: without kinds, every element is an R8 and its word is the
// number's bits. With kinds, there is one for each word, and each is one
// of these, its word as given:
inline constexpr std::uint8_t packedEmpty = static_cast<std::uint8_t>(VarType::Empty); // 0
inline constexpr std::uint8_t packedR8 = static_cast<std::uint8_t>(VarType::R8);       // the number's bits
inline constexpr std::uint8_t packedBStr = static_cast<std::uint8_t>(VarType::BStr);   // an index into texts
inline constexpr std::uint8_t packedBool = static_cast<std::uint8_t>(VarType::Bool);   // 1 or 0
inline constexpr std::uint8_t packedError = static_cast<std::uint8_t>(VarType::Error); // the 32-bit code

struct PackedValues {
    std::vector<std::uint8_t> kinds;
    std::vector<std::uint64_t> words;
    std::vector<SharedText> texts;

    // The value of element `i`.
    Variant valueAt(std::size_t i) const;
};

// Copies the `count` words of packed values of the kinds `kinds` from
// `from` (as they lie in a frame, in any alignment) to `to`, and tells
// whether every kind is one of the packed kinds above and every word fits
// its kind, with `texts` texts to refer to. Every word is copied, whether
// or not they all fit.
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

} // namespace com
