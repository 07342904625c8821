#pragma once

#include <functional>
#include <string>

namespace testsupport {

// The folder of this test program, with a trailing '/'.
std::string testProgramFolder();

// The message of the error `action` raises; empty when it raises none.
std::string errorOf(const std::function<void()>& action);

} // namespace testsupport
