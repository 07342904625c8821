#pragma once

#include "platform/com/variant.h"

#include <string>

namespace tools {

// A statement's result as the tool prints it: nothing for the empty value;
// "(object)" for an object; "Error N" for an error value, N its low 16
// bits; a two-dimensional array one row a line, its cells separated by
// tabs; anything else in the value-to-text form. Every line ends with "\n".
std::string resultText(const com::Variant& result, char decimalSeparator);

} // namespace tools
