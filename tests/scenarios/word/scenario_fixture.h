#pragma once

#include "oleserver/word_application.h"
#include "oleserver/word_document.h"
#include "platform/vcl/button.h"
#include "platform/vcl/edit.h"
#include "platform/vcl/form.h"
#include "platform/vcl/image.h"
#include "recording_word.h"
#include "tests/support/private_runtime.h"
#include "tests/support/test_program.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace scenariostest {

// A private registry and runtime folder, set for this process while it lives.
class PrivateRuntime : public testsupport::PrivateRuntime {
public:
    PrivateRuntime();
};

// The controls of the main window the Word scenarios touch, on a form of
// their own at 96 dpi.
struct ScenarioControls {
    ScenarioControls();
    vcl::Form form;
    vcl::Button* Button9;
    vcl::Button* Button10;
    vcl::Edit* Edit1;
    vcl::Image* Image1;
};

// The folder of this test program, as ProgramFolder gives it.
using testsupport::testProgramFolder;

// A recording Word registered in-process under Word's application class,
// with "Word.Application.10" in a private registry, and the two Word
// components. On tear-down the components are disconnected and every
// object the stand-in handed out must have been released.
class RecordingWordTest : public ::testing::Test {
public:
    RecordingWordTest();
    ~RecordingWordTest() override;

    // Registers the stand-in's class factory (done by the constructor).
    void registerWord();
    void revokeWord();
    // The journal from entry `from` on.
    std::vector<std::string> journalFrom(std::size_t from) const;

    PrivateRuntime runtime;
    std::shared_ptr<WordState> state = std::make_shared<WordState>();
    oleserver::WordApplication WordApplication1;
    oleserver::WordDocument WordDocument1;
    std::unique_ptr<ScenarioControls> controls = std::make_unique<ScenarioControls>();
    int factoryCreations = 0;

private:
    bool apartment_ = false;
    std::uint32_t cookie_ = 0;
};

using testsupport::errorOf;

} // namespace scenariostest
