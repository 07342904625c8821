/*
 * Turns automation values into display text and picks single cells out of two-dimensional arrays.
 * A cell returned by element can go straight to toText, which the caller gives the decimal
 * separator to use.
 */
#include "automation/value_text.h"

#include "automation/error.h"
#include "platform/com/number_text.h"
#include "platform/com/text.h"

#include <clocale>
#include <optional>
#include <utility>

namespace automation {

// Reads the C library's current locale, which stays "C", with a point, until the program sets
// another.
char userDecimalSeparator() {
    const char* separator = std::localeconv()->decimal_point;
    // A separator of more than one byte has no place in the one-character form.
    if (!separator || separator[0] == '\0' || separator[1] != '\0')
        return '.';
    return separator[0];
}

namespace {
// Fifteen is the number of decimal digits a double is sure to keep; more would show rounding
// noise, such as 0.1 ending in stray digits.
constexpr int significantDigits = 15;

std::string number(double value, char decimalSeparator) {
    return com::formatGeneral(value, significantDigits, decimalSeparator);
}
} // namespace

std::string toText(const com::Variant& value, char decimalSeparator) {
    const com::Variant& held = value.dereferenced();
    switch (held.type()) {
    case com::VarType::Empty:
        return {};
    case com::VarType::I2:
        return std::to_string(held.i2());
    case com::VarType::I4:
        return std::to_string(held.i4());
    case com::VarType::R4:
        return number(held.r4(), decimalSeparator);
    case com::VarType::R8:
        return number(held.r8(), decimalSeparator);
    case com::VarType::Date:
        // A date is written as its underlying number of days, not as a calendar date.
        return number(held.date(), decimalSeparator);
    case com::VarType::Currency:
        // Currency is an integer counting ten-thousandths: 125000 stands for 12.5.
        return number(static_cast<double>(held.currency()) / 10000.0, decimalSeparator);
    case com::VarType::BStr:
        return com::utf8(held.string());
    case com::VarType::Bool:
        return held.boolean() != com::VARIANT_FALSE ? "True" : "False";
    default:
        break;
    }
    throw Error(std::string("Could not convert variant of type (") + com::typeName(held.type()) +
                    ") into type (String)",
                com::DISP_E_TYPEMISMATCH);
}

com::Variant element(const com::Variant& array, std::int32_t row, std::int32_t column) {
    const com::Variant& held = array.dereferenced();
    // A lone value is refused as well, so a caller that may receive one instead of an array must
    // check before asking for an element.
    if (!held.isArray() || held.array().dimensions() != 2)
        throw Error("Invalid argument", com::E_INVALIDARG);
    // Row and column are passed on as given, with no offset added.
    std::optional<com::Variant> cell = held.array().elementValue({row, column});
    if (!cell)
        throw Error("Variant or safe array index out of bounds", com::DISP_E_BADINDEX);
    return std::move(*cell);
}

} // namespace automation
