#pragma once

#include <string>
#include <string_view>

namespace com {

// Conversions between UTF-8 and UTF-16. Malformed input is replaced by
// U+FFFD rather than rejected: texts shown to a person must never vanish.
std::u16string utf16(std::string_view utf8);
std::string utf8(std::u16string_view utf16);

// Case-insensitive comparison of member names (ASCII letters fold; other
// characters compare as they are).
bool equalsIgnoringCase(std::u16string_view left, std::string_view right);
bool equalsIgnoringCase(std::u16string_view left, std::u16string_view right);

} // namespace com
