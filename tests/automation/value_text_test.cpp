/*
 * Checks how a variant is turned into text and how one element is read out of a two-dimensional
 * array. The text cases run as tables of value and expected string with the separator passed in,
 * so that they do not hang on the locale; the locale's own separator has its own test. The array
 * tests read their elements through the same text conversion, from cells whose numbers spell out
 * row and column, so that swapped indices show. Refusals are expected as thrown errors and
 * compared by message.
 */
#include "automation/error.h"
#include "automation/value_text.h"

#include <clocale>
#include <gtest/gtest.h>

using namespace automation;

namespace {

TEST(ValueText, Table) {
    struct Case {
        const char* label;
        com::Variant value;
        std::string text;
    };
    // Doubles keep fifteen significant digits: 1234567890123456 has sixteen, so it ends rounded in
    // ...12346E15. The exponent form begins at 1E15, while 123456789012345, about 1.2E14, is still
    // written out; at the small end 0.00001 stays fixed and 0.000009999 becomes 9.999E-6. Currency
    // is given in ten-thousandths, so 123450 reads 12.345.
    const Case cases[] = {
        {"zero", com::Variant(0.0), "0"},
        {"2.5", com::Variant(2.5), "2.5"},
        {"-2.5", com::Variant(-2.5), "-2.5"},
        {"a third", com::Variant(1.0 / 3.0), "0.333333333333333"},
        {"fifteen integer digits", com::Variant(123456789012345.0), "123456789012345"},
        {"sixteen integer digits", com::Variant(1234567890123456.0), "1.23456789012346E15"},
        {"1E15", com::Variant(1e15), "1E15"},
        {"1E20", com::Variant(1e20), "1E20"},
        {"0.00001 stays fixed", com::Variant(0.00001), "0.00001"},
        {"below 0.00001", com::Variant(0.000009999), "9.999E-6"},
        {"negative small", com::Variant(-1.5e-7), "-1.5E-7"},
        {"a date serial", com::Variant::fromDate(45292.75), "45292.75"},
        {"currency", com::Variant::fromCurrency(123450), "12.345"},
        {"an integer", com::Variant(-42), "-42"},
        {"a small integer", com::Variant::fromI2(7), "7"},
        {"a single", com::Variant(2.5f), "2.5"},
        {"True", com::Variant(true), "True"},
        {"False", com::Variant(false), "False"},
        {"empty", com::Variant(), ""},
        {"a string", com::Variant(u"Текст: 1.5"), "Текст: 1.5"},
        {"an empty string", com::Variant(u""), ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(toText(row.value, '.'), row.text);
    }
}

TEST(ValueText, DecimalSeparatorOfTheLocale) {
    EXPECT_EQ(toText(com::Variant(2.5), ','), "2,5");
    EXPECT_EQ(toText(com::Variant(-1.5e-7), ','), "-1,5E-7");
    // The C locale, which the tests run in, writes a full stop.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(userDecimalSeparator(), '.');
    // No separator is passed, so this result rests on the locale set above.
    EXPECT_EQ(toText(com::Variant(2.5)), "2.5");
}

TEST(ValueText, KindsWithoutText) {
    struct Case {
        const char* label;
        com::Variant value;
        std::string message;
    };
    const Case cases[] = {
        {"error value", com::Variant::fromError(com::hresult(0x800A07D7)),
         "Could not convert variant of type (Error) into type (String)"},
        {"null", com::Variant::null(), "Could not convert variant of type (Null) into type (String)"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        try {
            toText(row.value, '.');
            // Reached only when nothing was thrown; it is not fatal, so the remaining rows still
            // run.
            ADD_FAILURE() << "converted";
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), row.message);
        }
    }
}

// Each bound is a lower bound and a count, here both from 1. Cell (2, 3) holds 2 * 10 + 3 = 23.
// Cells stay distinct up to ten columns; with eleven, (1, 11) and (2, 1) would both hold 21.
com::Variant sheet(std::int32_t rows, std::int32_t columns) {
    com::SafeArray array({{1, static_cast<std::uint32_t>(rows)}, {1, static_cast<std::uint32_t>(columns)}});
    for (std::int32_t r = 1; r <= rows; ++r)
        for (std::int32_t c = 1; c <= columns; ++c)
            *array.element({r, c}) = com::Variant(r * 10.0 + c);
    return com::Variant(std::move(array));
}

TEST(ArrayElement, RowThenColumn) {
    com::Variant values = sheet(3, 4);
    EXPECT_EQ(toText(element(values, 2, 3), '.'), "23");
    EXPECT_EQ(toText(element(values, 3, 4), '.'), "34");
    // Points at `values`, which must outlive it.
    com::Variant reference = com::Variant::byRef(&values);
    EXPECT_EQ(toText(element(reference, 1, 1), '.'), "11");

    // Numbers are listed with the first index fastest: (1, 1), (2, 1), (1, 2), (2, 2). So (2, 1)
    // is the second one, 21.
    const com::Variant packed(com::SafeArray::ofNumberValues({{1, 2}, {1, 2}}, {11, 21, 12, 22}));
    EXPECT_EQ(toText(element(packed, 2, 1), '.'), "21");
    EXPECT_NE(packed.array().packedValues(), nullptr) << "one element read, not the whole array made";
}

TEST(ArrayElement, Refusals) {
    com::Variant values = sheet(1, 4);
    com::Variant row(com::SafeArray({{1, 4}}));
    struct Case {
        const char* label;
        // A pointer, so the variants must outlive the table.
        const com::Variant* value;
        std::int32_t row, column;
        std::string message;
    };
    com::Variant single(2.5);
    com::Variant empty;
    // A wrong shape and a wrong index give different messages. Column 0 is outside because the
    // bounds begin at 1.
    const Case cases[] = {
        {"a single value, not an array", &single, 1, 1, "Invalid argument"},
        {"the empty value", &empty, 1, 1, "Invalid argument"},
        {"a one-dimensional array", &row, 1, 1, "Invalid argument"},
        {"row beyond the bounds", &values, 2, 1, "Variant or safe array index out of bounds"},
        {"column below the bounds", &values, 1, 0, "Variant or safe array index out of bounds"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        try {
            element(*item.value, item.row, item.column);
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), item.message);
        }
    }
}

} // namespace
