/*
 * Ties the life of one vcl::Application to the GoogleTest run: registering the environment builds
 * nothing, SetUp makes the application and TearDown ends it.
 */
#include "tests/support/application_environment.h"

#include "platform/vcl/application.h"

#include <memory>
#include <string>

namespace testsupport {

namespace {

class ApplicationEnvironment : public ::testing::Environment {
public:
    explicit ApplicationEnvironment(const char* programName) : programName_(programName) {}

    void SetUp() override { application_ = std::make_unique<vcl::Application>(argumentCount_, arguments_); }
    void TearDown() override { application_.reset(); }

private:
    // The application keeps these for as long as it lives.
    std::string programName_;
    int argumentCount_ = 1;
    // Points into programName_, which must stay declared above it because members are initialised
    // in declaration order.
    char* arguments_[2] = {programName_.data(), nullptr};
    std::unique_ptr<vcl::Application> application_;
};

} // namespace

const ::testing::Environment* addApplicationEnvironment(const char* programName) {
    // GoogleTest takes ownership of the environment and deletes it.
    return ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment(programName));
}

} // namespace testsupport
