/*
 * Checks how com::changeType turns one variant into another type. A table pairs each input and
 * target type with the status expected and, on success, the value; one loop runs every row with a
 * fresh output. A second test converts an object between its interfaces and follows its reference
 * count, which the table cannot show.
 */
#include "platform/com/coercion.h"
#include "tests/platform/com/counted_object.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using testsupport::LifetimeFixture;
using testsupport::referenceCount;

// One conversion and what must come of it. Rows that expect a failure leave `out` empty, and the
// loop does not compare it.
struct Coercion {
    const char* label;
    com::Variant in;
    com::VarType to;
    com::HRESULT status;
    com::Variant out;
};

TEST(ChangeType, AsAutomationCoerces) {
    // Stands before the table because one row refers to it by address; it must live as long as the
    // rows do.
    com::Variant referenced(7);
    // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Currency counts
    // ten-thousandths, so 15000 is 1.5 and rounds to 2, while 1.25 becomes 12500. True is -1 as an
    // integer. The overflow rows lie just past a type's range or well beyond it: 40000 against
    // 32767, 3e9 against 2147483647, 1e39 against about 3.4e38. Text that is no number is a type
    // mismatch, not an overflow.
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
        {"array of doubles to double",
         com::Variant(com::SafeArray::ofDoubles({{0, 2}}, {1, 2})),
         com::VarType::R8,
         com::DISP_E_TYPEMISMATCH,
         {}},
        {"integer to object", com::Variant(1), com::VarType::Dispatch, com::DISP_E_TYPEMISMATCH, {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        // The output starts with text that no row expects, so a call that reports success without
        // writing a result is caught.
        com::Variant out(u"untouched");
        EXPECT_EQ(com::changeType(row.in, row.to, out), row.status);
        // After a failure only the status is checked; what the output then holds is left open.
        if (row.status == com::S_OK) {
            EXPECT_EQ(out, row.out);
        }
    }
}

TEST(ChangeType, ObjectsTakeAReference) {
    // Declared first, so it is destroyed last: the counted object sets the fixture's flag when it
    // goes, and the variants below may hold it until the end of the test.
    LifetimeFixture f;
    com::Variant object = f.make();
    com::Variant out;
    EXPECT_EQ(com::changeType(object, com::VarType::Unknown, out), com::S_OK);
    EXPECT_EQ(out.type(), com::VarType::Unknown);
    // One reference is held by `object` and one by `out`. The fixture's raw pointer holds none.
    EXPECT_EQ(referenceCount(f.raw), 2u);
    com::Variant back;
    EXPECT_EQ(com::changeType(out, com::VarType::Dispatch, back), com::S_OK);
    // Going to IUnknown and back must give the very pointer the object started with, not some
    // other interface of it.
    EXPECT_EQ(back.dispatch(), f.raw);
    EXPECT_EQ(referenceCount(f.raw), 3u);
    // An object does not turn into a number here. The output already holds a reference when this
    // call is made, so the reference counts are checked before it.
    EXPECT_EQ(com::changeType(object, com::VarType::I4, out), com::DISP_E_TYPEMISMATCH);
}

} // namespace
