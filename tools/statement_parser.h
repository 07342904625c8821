#pragma once

#include "tools/statement.h"

#include <string_view>

namespace tools {

// Reads one statement:
//   statement  := chain [ "=" value ]
//   chain      := member { "." member }
//   member     := name [ "(" [ argument { "," argument } ] ")" ]
//   argument   := [ name ":=" ] value      (positional ones first)
//   value      := number | string | True | False | Empty | Missing | chain
// Numbers are 32-bit integers when they are whole and fit, else doubles;
// strings are in double quotes with \" and \\ as escapes. Text that does not
// fit raises automation::Error naming the column where it went wrong.
Statement parseStatement(std::string_view text);

} // namespace tools
