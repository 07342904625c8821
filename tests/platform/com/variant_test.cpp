/*
 * Checks who owns what when a Variant holds an object, by reading the object's reference count
 * after every kind of copy, move, overwrite and clear. The fixture makes the object, keeps a raw
 * pointer that adds no reference, and records its destruction. Inner scopes end before the last
 * check, so destruction is seen while the fixture still exists. A last test covers the value that
 * stands for a missing argument.
 */
#include "platform/com/variant.h"
#include "tests/platform/com/counted_object.h"

#include <gtest/gtest.h>
#include <utility>

namespace {

using testsupport::LifetimeFixture;
using testsupport::referenceCount;

TEST(VariantLifetime, CopiesMovesAndClears) {
    LifetimeFixture f;
    {
        com::Variant value = f.make();
        EXPECT_EQ(referenceCount(f.raw), 1u);
        com::Variant copy = value;
        EXPECT_EQ(referenceCount(f.raw), 2u);
        com::Variant moved = std::move(copy);
        EXPECT_EQ(referenceCount(f.raw), 2u);
        // A moved-from value is left empty, which is why the count stayed at 2: the reference
        // changed hands.
        EXPECT_TRUE(copy.isEmpty());
        moved.clear();
        EXPECT_EQ(referenceCount(f.raw), 1u);
        moved = value; // copy-assign into an emptied value
        EXPECT_EQ(referenceCount(f.raw), 2u);
        moved = moved; // self-assignment changes nothing
        EXPECT_EQ(referenceCount(f.raw), 2u);
        moved = com::Variant(3); // overwriting releases
        EXPECT_EQ(referenceCount(f.raw), 1u);
        value = std::move(value);
        EXPECT_EQ(referenceCount(f.raw), 1u);
        // Wrapping the raw pointer takes a reference of its own, so the count rises from 1 to 2.
        com::Variant unknown = com::Variant::fromUnknown(com::ComPtr<com::IUnknown>(f.raw));
        EXPECT_EQ(referenceCount(f.raw), 2u);
        // It points at `value`, so `value` must outlive it and its copies.
        com::Variant reference = com::Variant::byRef(&value); // does not own
        EXPECT_EQ(referenceCount(f.raw), 2u);
        com::Variant referenceCopy = reference;
        EXPECT_EQ(referenceCount(f.raw), 2u);
        EXPECT_EQ(referenceCopy.dereferenced().dispatch(), f.raw);
        EXPECT_FALSE(f.destroyed);
    }
    EXPECT_TRUE(f.destroyed);
}

TEST(VariantLifetime, ArraysHoldingObjects) {
    LifetimeFixture f;
    {
        com::Variant object = f.make();
        com::SafeArray inner({{1, 2}});
        *inner.element({1}) = object;
        *inner.element({2}) = object;
        com::SafeArray outer({{0, 2}, {1, 1}});
        *outer.element({0, 1}) = com::Variant(std::move(inner));
        *outer.element({1, 1}) = object;
        com::Variant array(std::move(outer));
        // One for `object`, two inside the inner array and one in the outer; moving the arrays
        // into values added none.
        EXPECT_EQ(referenceCount(f.raw), 4u);

        com::Variant copy = array; // deep: every element copied
        EXPECT_EQ(referenceCount(f.raw), 7u);
        EXPECT_EQ(copy, array);
        // Clears one element of the nested array in the copy, 7 - 1 = 6; the original keeps its
        // three references and so no longer equals the copy.
        copy.array().element({0, 1})->array().element({2})->clear();
        EXPECT_EQ(referenceCount(f.raw), 6u);
        EXPECT_FALSE(copy == array);
        copy = array; // overwrite an array with an array
        EXPECT_EQ(referenceCount(f.raw), 7u);
        com::Variant moved = std::move(copy);
        EXPECT_EQ(referenceCount(f.raw), 7u);
        // Each of the two clears gives back three references, 7 - 3 - 3 = 1, leaving `object` as
        // the last owner.
        moved.clear();
        array = com::Variant();
        EXPECT_EQ(referenceCount(f.raw), 1u);
    }
    EXPECT_TRUE(f.destroyed);
}

TEST(VariantLifetime, AssignmentReleasesTheEarlierObject) {
    LifetimeFixture f;
    com::Variant value = f.make();
    com::Variant replacement(u"text");
    // `value` held the sole reference, so the object goes at the assignment, not at the end of the
    // scope.
    value = replacement;
    EXPECT_TRUE(f.destroyed);
    EXPECT_EQ(value.string(), u"text");
}

TEST(VariantKinds, MissingIsAnErrorValueNotEmpty) {
    com::Variant missing = com::Variant::missing();
    EXPECT_TRUE(missing.isMissing());
    EXPECT_EQ(missing.type(), com::VarType::Error);
    EXPECT_EQ(missing.error(), com::DISP_E_PARAMNOTFOUND);
    EXPECT_FALSE(com::Variant().isMissing());
    EXPECT_EQ(com::Variant(true).boolean(), com::VARIANT_TRUE);
    EXPECT_EQ(com::Variant(false).boolean(), com::VARIANT_FALSE);
}

} // namespace
