/*
 * Checks ownership, array storage and type conversion of variants. The lifetime tests put an
 * object into variants, read its reference count after each step and look at a flag its destructor
 * sets, so that a leaked or doubled release shows at the statement that caused it. The array tests
 * set storage with one variant per element against the packed forms, by offset, by value and by
 * comparison. The conversion tests run a table through changeType; objects are tested apart, since
 * there the reference count matters as well as the result.
 */
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <utility>

namespace {

// An automation object that says when it is destroyed, for counting the
// references values hold.
class Counted : public com::Implements<com::IDispatch> {
public:
    explicit Counted(bool* destroyed) : destroyed_(destroyed) {}
    ~Counted() override { *destroyed_ = true; }
    com::HRESULT GetIDsOfNames(const com::Guid&, std::span<const std::u16string>, com::Lcid,
                               std::span<com::DispId>) override {
        // These tests look only at the object's lifetime, so calls by name are refused.
        return com::E_NOTIMPL;
    }
    com::HRESULT Invoke(com::DispId, const com::Guid&, com::Lcid, std::uint16_t, const com::DispParams&,
                        com::Variant*, com::ExcepInfo*, std::uint32_t*) override {
        return com::E_NOTIMPL;
    }

private:
    // Not owned. The destructor writes through it, so the flag must outlive the last reference to
    // the object.
    bool* destroyed_;
};

// AddRef followed by Release leaves the count as it was, and Release returns it. The object must
// still be alive: once the last reference may have gone, look at the `destroyed` flag instead.
std::uint32_t count(com::IUnknown* object) {
    object->AddRef();
    return object->Release();
}

// Makes one counted object and keeps what is needed to watch it. `raw` holds no reference, so the
// counts are those of the variants alone.
struct LifetimeFixture {
    bool destroyed = false;
    com::IDispatch* raw = nullptr;
    com::Variant make() {
        auto object = com::makeObject<Counted>(&destroyed);
        // Taken before the move below, which leaves `object` empty. The move also hands over the
        // only reference, so the count starts at 1.
        raw = object.get();
        return com::Variant(std::move(object));
    }
};

TEST(VariantLifetime, CopiesMovesAndClears) {
    // Declared outside the inner block: the variants go at its closing brace, while the flag is
    // still there to be read.
    LifetimeFixture f;
    {
        com::Variant value = f.make();
        EXPECT_EQ(count(f.raw), 1u);
        com::Variant copy = value;
        EXPECT_EQ(count(f.raw), 2u);
        com::Variant moved = std::move(copy);
        // A move hands the reference over, so the count stays at 2 and the source is left empty.
        EXPECT_EQ(count(f.raw), 2u);
        EXPECT_TRUE(copy.isEmpty());
        moved.clear();
        EXPECT_EQ(count(f.raw), 1u);
        moved = value; // copy-assign into an emptied value
        EXPECT_EQ(count(f.raw), 2u);
        moved = moved; // self-assignment changes nothing
        EXPECT_EQ(count(f.raw), 2u);
        moved = com::Variant(3); // overwriting releases
        EXPECT_EQ(count(f.raw), 1u);
        // Moving a value onto itself must keep it. If the target were cleared first, the only
        // reference would go and the object with it.
        value = std::move(value);
        EXPECT_EQ(count(f.raw), 1u);
        // The temporary pointer takes a reference of its own from `raw`, so `value` and `unknown`
        // hold one each: 2.
        com::Variant unknown = com::Variant::fromUnknown(com::ComPtr<com::IUnknown>(f.raw));
        EXPECT_EQ(count(f.raw), 2u);
        com::Variant reference = com::Variant::byRef(&value); // does not own
        EXPECT_EQ(count(f.raw), 2u);
        // Copying a reference copies where it points, not the object's reference: both lead to
        // `value`, and the count stays at 2.
        com::Variant referenceCopy = reference;
        EXPECT_EQ(count(f.raw), 2u);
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
        // One reference in `object`, two in the inner array and one in the outer array: 4.
        EXPECT_EQ(count(f.raw), 4u);

        com::Variant copy = array; // deep: every element copied
        // The copy adds the three references held in the arrays, the nested ones included: 4 + 3 =
        // 7.
        EXPECT_EQ(count(f.raw), 7u);
        EXPECT_EQ(copy, array);
        // Clears one element of the array nested in the copy. The count falls by one only, which
        // shows that the original's inner array is not shared.
        copy.array().element({0, 1})->array().element({2})->clear();
        EXPECT_EQ(count(f.raw), 6u);
        EXPECT_FALSE(copy == array);
        copy = array; // overwrite an array with an array
        // The two references left in the copy are released and three new ones taken: 6 - 2 + 3 =
        // 7.
        EXPECT_EQ(count(f.raw), 7u);
        com::Variant moved = std::move(copy);
        EXPECT_EQ(count(f.raw), 7u);
        moved.clear();
        array = com::Variant();
        // Clearing `moved` and overwriting `array` release three references each: 7 - 3 - 3 = 1,
        // the one in `object`.
        EXPECT_EQ(count(f.raw), 1u);
    }
    EXPECT_TRUE(f.destroyed);
}

TEST(VariantLifetime, AssignmentReleasesTheEarlierObject) {
    LifetimeFixture f;
    com::Variant value = f.make();
    com::Variant replacement(u"text");
    // `value` holds the only reference, so the object must go during this assignment and not at
    // the end of the test.
    value = replacement;
    EXPECT_TRUE(f.destroyed);
    EXPECT_EQ(value.string(), u"text");
}

TEST(SafeArray, BoundsAndIndexing) {
    // Each pair is a lower bound and a count: the first index runs from -2 to 0, the second from 5
    // to 6, which makes 3 * 2 = 6 elements.
    com::SafeArray array({{-2, 3}, {5, 2}});
    EXPECT_EQ(array.dimensions(), 2u);
    EXPECT_EQ(array.lowerBound(0), -2);
    EXPECT_EQ(array.upperBound(0), 0);
    EXPECT_EQ(array.upperBound(1), 6);
    EXPECT_EQ(array.elements().size(), 6u);
    *array.element({-1, 6}) = com::Variant(42);
    // First index fastest: (-1, 6) is offset 1 + 1 * 3.
    EXPECT_EQ(array.elements()[4].i4(), 42);
    // An index one step outside either bound gives null, not an error, so callers have to check
    // the pointer.
    EXPECT_EQ(array.element({-3, 5}), nullptr);
    EXPECT_EQ(array.element({1, 5}), nullptr);
    EXPECT_EQ(array.element({0, 7}), nullptr);
    EXPECT_EQ(array.element({0}), nullptr) << "wrong count of indices";
}

// An array of doubles holds its numbers packed; it is found by offset, not
// as values, and copies and compares as a whole.
TEST(SafeArray, OfDoublesHoldsNumbersPacked) {
    // Two by two elements with three numbers given, so the fourth has to be filled in.
    com::Variant value(com::SafeArray::ofDoubles({{0, 2}, {1, 2}}, {1, 2, 3}));
    ASSERT_TRUE(value.isArrayOfDoubles());
    EXPECT_FALSE(value.isArray()) << "not an array of values";
    const com::SafeArray& array = value.array();
    EXPECT_EQ(array.count(), 4u) << "short numbers are made up with zeros";
    const std::int32_t last[] = {1, 2};
    // First index fastest, each counted from its lower bound: (1 - 0) + (2 - 1) * 2 = 3.
    EXPECT_EQ(array.offsetOf(last), 3u);
    EXPECT_EQ(array.valueAt(2), com::Variant(3.0));
    EXPECT_EQ(array.valueAt(3), com::Variant(0.0));
    // There are no variants to point at in this storage, so element() gives null even for valid
    // indices, and elements() is empty.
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
    // The values are equal one by one, yet the comparison fails, because an array of variants and
    // an array of doubles are different types.
    EXPECT_FALSE(com::Variant(std::move(values)) == value) << "of another kind";
    com::Variant out;
    EXPECT_EQ(com::changeType(value, com::VarType::R8, out), com::DISP_E_TYPEMISMATCH);
}

// Values held packed, of every kind they can be and of numbers alone, are
// values to everyone, and are made once asked for as values.
TEST(SafeArray, ValuesHeldPackedAreValuesToEveryone) {
    auto kind = [](com::VarType type) { return static_cast<std::uint8_t>(type); };
    // Each element has a kind and a word, and the kind says how the word is read: the bits of a
    // double, 1 for True, the code of an error, or an index into `texts` for a string. The last
    // element's word is 1, so it is "b". `severalMade` lists the same six values as variants.
    com::PackedValues several;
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
        // valueAt() builds each value from the packed data without changing the storage.
        EXPECT_NE(value.array().packedValues(), nullptr) << "reading values keeps them packed";
        const com::Variant oneByOne(com::SafeArray(value.array().bounds(), made));
        // Compared both ways round, since packed storage may stand on either side and must not
        // change the answer.
        EXPECT_EQ(value, oneByOne) << "equal to the same values made one by one";
        EXPECT_EQ(oneByOne, value);

        com::Variant copy = value;
        // Even through a const array, asking for an element's address turns the packed data into
        // variants. Index (2, 1) is offset 1, hence made[1].
        const com::Variant* element = std::as_const(copy).array().element({2, 1});
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(*element, made[1]);
        EXPECT_EQ(copy.array().packedValues(), nullptr) << "asking for an element makes the values";
        EXPECT_EQ(copy.array().elements(), made);
        *copy.array().element({1, 2}) = com::Variant(u"changed");
        // The second dimension has two entries in both cases, so (1, 2) begins the second half:
        // offset 3 of six, or 2 of four.
        EXPECT_EQ(copy.array().valueAt(made.size() / 2), com::Variant(u"changed"));
        EXPECT_EQ(value.array().valueAt(made.size() / 2), made[made.size() / 2]) << "copies are deep";
        EXPECT_FALSE(copy == value);
    }
}

// An argument left out is passed as an error variant with the code DISP_E_PARAMNOTFOUND, so a test
// for empty does not find it.
TEST(VariantKinds, MissingIsAnErrorValueNotEmpty) {
    com::Variant missing = com::Variant::missing();
    EXPECT_TRUE(missing.isMissing());
    EXPECT_EQ(missing.type(), com::VarType::Error);
    EXPECT_EQ(missing.error(), com::DISP_E_PARAMNOTFOUND);
    EXPECT_FALSE(com::Variant().isMissing());
    EXPECT_EQ(com::Variant(true).boolean(), com::VARIANT_TRUE);
    EXPECT_EQ(com::Variant(false).boolean(), com::VARIANT_FALSE);
}

// One conversion. `out` is compared only when `status` is S_OK, so failing rows leave it empty.
struct Coercion {
    const char* label;
    com::Variant in;
    com::VarType to;
    com::HRESULT status;
    com::Variant out;
};

TEST(ChangeType, AsAutomationCoerces) {
    // One row refers to this variant, so it must live as long as the table.
    com::Variant referenced(7);
    // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4, and currency 15000, which is
    // 1.5, gives 2. True becomes -1 as an integer. An empty variant converts to zero, but empty
    // text to a number is a type mismatch, as null is. A number outside the target's range, and
    // NaN, give overflow instead.
    const Coercion cases[] = {
        {"empty to integer", com::Variant(), com::VarType::I4, com::S_OK, com::Variant(0)},
        {"empty to text", com::Variant(), com::VarType::BStr, com::S_OK, com::Variant(u"")},
        {"empty to Boolean", com::Variant(), com::VarType::Bool, com::S_OK, com::Variant(false)},
        {"True to integer", com::Variant(true), com::VarType::I4, com::S_OK, com::Variant(-1)},
        {"False to double", com::Variant(false), com::VarType::R8, com::S_OK, com::Variant(0.0)},
        {"nonzero to Boolean", com::Variant(5), com::VarType::Bool, com::S_OK, com::Variant(true)},
        {"zero to Boolean", com::Variant(0), com::VarType::Bool, com::S_OK, com::Variant(false)},
        {"Boolean to text", com::Variant(true), com::VarType::BStr, com::S_OK, com::Variant(u"True")},
        {"integer to double", com::Variant(7), com::VarType::R8, com::S_OK, com::Variant(7.0)},
        {"double to integer rounds half to even", com::Variant(2.5), com::VarType::I4, com::S_OK,
         com::Variant(2)},
        {"3.5 to integer", com::Variant(3.5), com::VarType::I4, com::S_OK, com::Variant(4)},
        {"-2.6 to integer", com::Variant(-2.6), com::VarType::I4, com::S_OK, com::Variant(-3)},
        {"too large for an integer", com::Variant(3e9), com::VarType::I4, com::DISP_E_OVERFLOW, {}},
        {"too large for a small integer", com::Variant(40000), com::VarType::I2, com::DISP_E_OVERFLOW, {}},
        {"largest small integer", com::Variant(32767.0), com::VarType::I2, com::S_OK,
         com::Variant::fromI2(32767)},
        {"too large for a single", com::Variant(1e39), com::VarType::R4, com::DISP_E_OVERFLOW, {}},
        {"NaN to integer", com::Variant(std::nan("")), com::VarType::I4, com::DISP_E_OVERFLOW, {}},
        {"text to double, invariant", com::Variant(u"2.5"), com::VarType::R8, com::S_OK, com::Variant(2.5)},
        {"text with blanks to integer", com::Variant(u" 12 "), com::VarType::I4, com::S_OK, com::Variant(12)},
        {"text with a comma is no number",
         com::Variant(u"2,5"),
         com::VarType::R8,
         com::DISP_E_TYPEMISMATCH,
         {}},
        {"text True to Boolean", com::Variant(u"true"), com::VarType::Bool, com::S_OK, com::Variant(true)},
        {"double to text, invariant", com::Variant(-2.5), com::VarType::BStr, com::S_OK,
         com::Variant(u"-2.5")},
        {"large double to text", com::Variant(1e20), com::VarType::BStr, com::S_OK, com::Variant(u"1E20")},
        {"letters to integer", com::Variant(u"abc"), com::VarType::I4, com::DISP_E_TYPEMISMATCH, {}},
        {"empty text to integer", com::Variant(u""), com::VarType::I4, com::DISP_E_TYPEMISMATCH, {}},
        {"currency to integer", com::Variant::fromCurrency(15000), com::VarType::I4, com::S_OK,
         com::Variant(2)},
        {"double to currency", com::Variant(1.25), com::VarType::Currency, com::S_OK,
         com::Variant::fromCurrency(12500)},
        {"date to double", com::Variant::fromDate(45000.5), com::VarType::R8, com::S_OK,
         com::Variant(45000.5)},
        {"by reference is followed", com::Variant::byRef(&referenced), com::VarType::R8, com::S_OK,
         com::Variant(7.0)},
        {"error value to integer",
         com::Variant::fromError(com::E_FAIL),
         com::VarType::I4,
         com::DISP_E_TYPEMISMATCH,
         {}},
        {"null to integer", com::Variant::null(), com::VarType::I4, com::DISP_E_TYPEMISMATCH, {}},
        {"array to text",
         com::Variant(com::SafeArray({{0, 1}})),
         com::VarType::BStr,
         com::DISP_E_TYPEMISMATCH,
         {}},
        {"integer to object", com::Variant(1), com::VarType::Dispatch, com::DISP_E_TYPEMISMATCH, {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        // Starts with a text no row expects, so a conversion that reports success without writing
        // its result is caught.
        com::Variant out(u"untouched");
        EXPECT_EQ(com::changeType(row.in, row.to, out), row.status);
        if (row.status == com::S_OK) {
            EXPECT_EQ(out, row.out);
        }
    }
}

TEST(ChangeType, ObjectsTakeAReference) {
    // Declared first and so destroyed last: the variants below release the object at the end of
    // the test, and its destructor writes into this fixture.
    LifetimeFixture f;
    com::Variant object = f.make();
    com::Variant out;
    EXPECT_EQ(com::changeType(object, com::VarType::Unknown, out), com::S_OK);
    EXPECT_EQ(out.type(), com::VarType::Unknown);
    // `object` and `out` each hold a reference; converting back into `back` adds the third.
    EXPECT_EQ(count(f.raw), 2u);
    com::Variant back;
    EXPECT_EQ(com::changeType(out, com::VarType::Dispatch, back), com::S_OK);
    EXPECT_EQ(back.dispatch(), f.raw);
    EXPECT_EQ(count(f.raw), 3u);
    EXPECT_EQ(com::changeType(object, com::VarType::I4, out), com::DISP_E_TYPEMISMATCH);
}

} // namespace
