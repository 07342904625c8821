#pragma once

#include <gtest/gtest.h>

namespace testsupport {

// Gives the whole test program one vcl::Application, named `programName`:
// made before its first test, ended after its last.
const ::testing::Environment* addApplicationEnvironment(const char* programName);

} // namespace testsupport
