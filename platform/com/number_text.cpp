/*
 * Writes a double as text by letting snprintf round it and then laying out the resulting digits
 * itself, in fixed or scientific notation.
 */
#include "platform/com/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace com {

std::string formatGeneral(double value, int precision, char decimalSeparator) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    // Also catches negative zero, which thus loses its sign.
    if (value == 0)
        return "0";

    // Round to `precision` significant digits once; both notations are
    // written from these digits.
    char buffer[64];
    // One digit stands before the point, hence precision - 1. Rounding comes before the choice of
    // notation, as it can raise the exponent: 9.96 at precision 2 becomes 1.0e+01 and prints as
    // "10".
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, value);
    std::string text(buffer);
    bool negative = text.front() == '-';
    std::size_t ePosition = text.find('e');
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < ePosition; ++i)
        if (text[i] != '.')
            digits.push_back(text[i]);
    int exponent = std::atoi(text.c_str() + ePosition + 1);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = negative ? "-" : "";
    if (exponent >= precision || exponent < -5) {
        out += digits[0];
        if (digits.size() > 1) {
            out += decimalSeparator;
            out.append(digits, 1);
        }
        out += 'E';
        out += std::to_string(exponent);
        return out;
    }
    if (exponent < 0) {
        out += '0';
        out += decimalSeparator;
        // For 0.00123 the exponent is -3, so two zeros go before the digits 123.
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
        return out;
    }
    std::size_t integerDigits = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= integerDigits) {
        out += digits;
        // Puts back zeros dropped above: 1200 has digits "12" and four integer digits, so two are
        // added.
        out.append(integerDigits - digits.size(), '0');
    } else {
        out.append(digits, 0, integerDigits);
        out += decimalSeparator;
        out.append(digits, integerDigits);
    }
    return out;
}

} // namespace com
