#pragma once

#include <string>

namespace com {

// A number in the general form: `precision` significant digits, trailing
// zeros and an unneeded separator dropped, no thousands separator; fixed
// notation while the value has at most `precision` integer digits and is
// zero or at least 0.00001 in magnitude, else scientific ("1E20", "-1.5E-7").
std::string formatGeneral(double value, int precision, char decimalSeparator);

} // namespace com
