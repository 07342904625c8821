#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// The kinds of call that Invoke's `flags` ask for, as "method", "get",
// "put" and "putref" joined by '|'.
std::string kindOf(std::uint16_t flags);

// `parts` joined by ", ".
std::string joined(const std::vector<std::string>& parts);

} // namespace testsupport
