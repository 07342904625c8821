/*
 * Sets up and takes down the surroundings of a Word scenario test: a private registry, COM, a
 * class factory that hands out recording Word objects, and the form controls. The constructor
 * registers the factory, the components then reach it through COM, and the destructor undoes the
 * steps in reverse.
 */
#include "scenario_fixture.h"

#include "platform/com/activation.h"
#include "platform/com/apartment.h"
#include "platform/com/class_factory.h"
#include "platform/com/registry.h"
#include "platform/com/text.h"
#include "platform/typelib/word_library.h"
#include "tests/support/application_environment.h"

#include <cstdlib>
#include <unistd.h>

namespace scenariostest {

namespace {
[[maybe_unused]] const ::testing::Environment* const environment =
    testsupport::addApplicationEnvironment("scenario_tests");
} // namespace

PrivateRuntime::PrivateRuntime()
    : testsupport::PrivateRuntime(
          (std::filesystem::temp_directory_path() / "quenlow-scenarios.XXXXXX").string()) {}

ScenarioControls::ScenarioControls() : form(336, 443, "Quenlow", vcl::designPixelsPerInch) {
    Edit1 = new vcl::Edit(&form, "Edit1", {228, 156, 98, 24}, "text between (a,b)");
    Image1 = new vcl::Image(&form, "Image1", {7, 208, 52, 27});
    Image1->setVisible(false);
    Button9 = new vcl::Button(&form, "Button9", {13, 234, 313, 20}, "Statistics of document");
    Button10 = new vcl::Button(&form, "Button10", {13, 260, 313, 20}, "Table (Rows and Columns)");
}

RecordingWordTest::RecordingWordTest() {
    apartment_ = com::succeeded(com::CoInitialize());
    // `runtime` is a member and so already exists here, which puts this entry in the private
    // registry.
    com::registerProgId(com::utf16(typelib::word::applicationProgId), typelib::word::applicationClass);
    registerWord();
}

RecordingWordTest::~RecordingWordTest() {
    // The components hold references to Word objects, so they must let go before the live objects
    // are counted below.
    WordDocument1.Disconnect();
    WordApplication1.Disconnect();
    revokeWord();
    EXPECT_EQ(state->liveObjects, 0) << "references the scenario took were not all released";
    if (apartment_)
        com::CoUninitialize();
}

void RecordingWordTest::registerWord() {
    // The factory keeps a pointer to this fixture, so it must be revoked before the fixture is
    // gone.
    auto factory = com::makeClassFactory([this] {
        ++factoryCreations;
        return makeRecordingApplication(state);
    });
    ASSERT_TRUE(
        com::succeeded(com::CoRegisterClassObject(typelib::word::applicationClass, factory.get(), &cookie_)));
}

void RecordingWordTest::revokeWord() {
    if (cookie_ != 0)
        com::CoRevokeClassObject(cookie_);
    // A zero cookie means "not registered", so the destructor can call this again after a test has
    // already done so.
    cookie_ = 0;
}

std::vector<std::string> RecordingWordTest::journalFrom(std::size_t from) const {
    if (from >= state->journal.size())
        return {};
    return {state->journal.begin() + static_cast<std::ptrdiff_t>(from), state->journal.end()};
}

} // namespace scenariostest
