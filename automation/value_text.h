#pragma once

#include "platform/com/variant.h"

#include <cstdint>
#include <string>

namespace automation {

// The decimal separator of the user's locale (LC_NUMERIC).
char userDecimalSeparator();

// The text of an automation value (UTF-8): empty for the empty value;
// numbers, dates and currency amounts in the general form with 15
// significant digits; texts unchanged; "True" or "False". Any other kind (an
// error value, null, an object, an array) fails with "Could not convert
// variant of type (Error) into type (String)", its kind named.
std::string toText(const com::Variant& value, char decimalSeparator = userDecimalSeparator());

// Element [row, column] of a two-dimensional array value. A value that is
// no array, or an array of another number of dimensions, fails with
// "Invalid argument"; indices outside the bounds fail with "Variant or safe
// array index out of bounds". The element is read where it lies: an array
// held packed stays so.
com::Variant element(const com::Variant& array, std::int32_t row, std::int32_t column);

} // namespace automation
