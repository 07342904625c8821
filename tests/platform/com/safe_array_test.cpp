/*
 * Checks a multi-dimensional array that takes a pair of lower bound and count for each dimension
 * and lays its elements out with the first index running fastest. The tests cover three ways of
 * holding elements: as values, as plain doubles, and as packed values that turn into ordinary ones
 * on demand. Wrapping an array in a Variant adds copying and comparing, so the later tests go
 * through one to see that copies share nothing and that equality looks at the contents.
 */
#include "platform/com/safe_array.h"

#include <bit>
#include <gtest/gtest.h>
#include <optional>
#include <utility>

namespace {

TEST(SafeArray, BoundsAndIndexing) {
    // The pairs are lower bound and count, not lower and upper: {-2, 3} spans -2 to 0 and {5, 2}
    // spans 5 to 6, which gives 3 * 2 = 6 elements.
    com::SafeArray array({{-2, 3}, {5, 2}});
    EXPECT_EQ(array.dimensions(), 2u);
    EXPECT_EQ(array.lowerBound(0), -2);
    EXPECT_EQ(array.upperBound(0), 0);
    EXPECT_EQ(array.upperBound(1), 6);
    EXPECT_EQ(array.elements().size(), 6u);
    *array.element({-1, 6}) = com::Variant(42);
    // First index fastest: (-1, 6) is offset 1 + 1 * 3.
    EXPECT_EQ(array.elements()[4].i4(), 42);
    // Bad indices yield a null pointer instead of an exception: one below the first dimension, one
    // above it, one above the second, then too few indices.
    EXPECT_EQ(array.element({-3, 5}), nullptr);
    EXPECT_EQ(array.element({1, 5}), nullptr);
    EXPECT_EQ(array.element({0, 7}), nullptr);
    EXPECT_EQ(array.element({0}), nullptr) << "wrong count of indices";
}

// An array of doubles holds its numbers packed; it is found by offset, not
// as values, and copies and compares as a whole.
TEST(SafeArray, OfDoublesHoldsNumbersPacked) {
    com::Variant value(com::SafeArray::ofDoubles({{0, 2}, {1, 2}}, {1, 2, 3}));
    ASSERT_TRUE(value.isArrayOfDoubles());
    EXPECT_FALSE(value.isArray()) << "not an array of values";
    const com::SafeArray& array = value.array();
    EXPECT_EQ(array.count(), 4u) << "short numbers are made up with zeros";
    // The last element of a 2 by 2 array with lower bounds 0 and 1: offset (1 - 0) + (2 - 1) * 2 =
    // 3, the place filled with zero because three numbers were given for four.
    const std::int32_t last[] = {1, 2};
    EXPECT_EQ(array.offsetOf(last), 3u);
    EXPECT_EQ(array.elementValue(last), com::Variant(0.0));
    EXPECT_EQ(array.valueAt(2), com::Variant(3.0));
    EXPECT_EQ(array.valueAt(3), com::Variant(0.0));
    EXPECT_EQ(array.element({0, 1}), nullptr);
    EXPECT_TRUE(array.elements().empty());

    com::Variant copy = value;
    EXPECT_EQ(copy, value);
    copy.array().doubles()[0] = 9;
    EXPECT_EQ(value.array().doubles()[0], 1) << "copies are deep";
    EXPECT_FALSE(copy == value);
    com::SafeArray values({{0, 2}, {1, 2}});
    for (std::size_t i = 0; i < 4; ++i)
        values.elements()[i] = value.array().valueAt(i);
    EXPECT_FALSE(com::Variant(std::move(values)) == value) << "of another kind";
}

// Values held packed, of every kind they can be and of numbers alone, are
// values to everyone. Reading them one at a time keeps them packed; asking
// for all of them as values, or for one to write, makes them.
TEST(SafeArray, ValuesHeldPackedAreValuesToEveryone) {
    auto kind = [](com::VarType type) { return static_cast<std::uint8_t>(type); };
    com::PackedValues several;
    // The three lists work together: a kind says how to read the word at the same position. A
    // double is stored as its bits, a BStr as an index into texts, so words 0 and 1 at positions 1
    // and 5 pick "a" and "b".
    several.kinds = {kind(com::VarType::R8),    kind(com::VarType::BStr),  kind(com::VarType::Bool),
                     kind(com::VarType::Error), kind(com::VarType::Empty), kind(com::VarType::BStr)};
    several.words = {std::bit_cast<std::uint64_t>(1.5), 0, 1, 0x800A07FAu, 0, 1};
    several.texts = {com::SharedText(u"a"), com::SharedText(u"b")};
    const std::vector<com::Variant> severalMade = {com::Variant(1.5),  com::Variant(u"a"),
                                                   com::Variant(true), com::Variant::fromError(0x800A07FAu),
                                                   com::Variant(),     com::Variant(u"b")};
    const struct {
        com::SafeArray packed;
        std::vector<com::Variant> made;
    } cases[] = {
        {com::SafeArray::ofPackedValues({{1, 3}, {1, 2}}, several), severalMade},
        {com::SafeArray::ofNumberValues({{1, 2}, {1, 2}}, {1, 2, 3, 4}),
         {com::Variant(1.0), com::Variant(2.0), com::Variant(3.0), com::Variant(4.0)}},
    };
    for (const auto& [packed, made] : cases) {
        const com::Variant value(packed);
        EXPECT_TRUE(value.isArray()) << "an array of values";
        EXPECT_FALSE(value.isArrayOfDoubles());
        ASSERT_EQ(value.array().count(), made.size());
        for (std::size_t i = 0; i < made.size(); ++i)
            EXPECT_EQ(value.array().valueAt(i), made[i]) << i;
        EXPECT_NE(value.array().packedValues(), nullptr) << "reading values keeps them packed";
        // Built from the same bounds but from ready-made values, so the comparison crosses the two
        // ways of holding them; it is made in both directions because either side may be the
        // packed one.
        const com::Variant oneByOne(com::SafeArray(value.array().bounds(), made));
        EXPECT_EQ(value, oneByOne) << "equal to the same values made one by one";
        EXPECT_EQ(oneByOne, value);

        EXPECT_EQ(value.array().elementValue({2, 1}), made[1]);
        // With 3 by 2 elements {1, 2} is offset 0 + 1 * 3 = 3, with 2 by 2 it is 2; both are half
        // the count, so one expression serves both cases.
        EXPECT_EQ(value.array().elementValue({1, 2}), made[made.size() / 2]);
        // The second index runs from 1 to 2 in both cases, so 3 is out of range and gives no
        // value.
        EXPECT_EQ(value.array().elementValue({3, 3}), std::nullopt);
        EXPECT_NE(value.array().packedValues(), nullptr) << "reading one element keeps them packed";

        com::Variant whole = value;
        // Even access through a const array converts it, so a reference to the packed values must
        // not be kept across a call to elements().
        EXPECT_EQ(std::as_const(whole).array().elements(), made);
        EXPECT_EQ(whole.array().packedValues(), nullptr) << "asking for every element makes the values";
        EXPECT_EQ(whole.array().elementValue({2, 1}), made[1]) << "read from the values made";

        com::Variant copy = value;
        *copy.array().element({1, 2}) = com::Variant(u"changed");
        EXPECT_EQ(copy.array().packedValues(), nullptr) << "an element to write makes the values";
        EXPECT_EQ(copy.array().valueAt(made.size() / 2), com::Variant(u"changed"));
        EXPECT_EQ(value.array().valueAt(made.size() / 2), made[made.size() / 2]) << "copies are deep";
        EXPECT_FALSE(copy == value);
    }
}

} // namespace
