#pragma once

#include "platform/com/variant.h"
#include "processes.h"
#include "tests/support/private_runtime.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wordprogramtest {

// Gives each test a runtime folder and a class registry of its own, with
// quenlow-word registered in it, and ends every Word the test started.
class WordFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new Word through activation: its application object.
    com::Variant startWord();
    // Remembers a process to end at teardown.
    void ownProcess(int pid) { owned_.push_back(pid); }

    std::optional<testsupport::PrivateRuntime> privateRuntime_;
    std::filesystem::path folder_;
    std::filesystem::path runtime_;
    std::filesystem::path registry_;

private:
    std::vector<int> owned_;
};

// A sample document beside the executables, as the system finds it.
std::string samplePath(std::string_view name);

// A helper program: started with `arguments`, its first line of output read.
struct Helper {
    int pid = 0;
    std::string line;
};
Helper startHelper(const std::vector<std::string>& arguments);

} // namespace wordprogramtest
