/*
 * Declares the automation object for the application's checking switches, which holds no switch
 * values itself and passes reads and writes to the Application.
 */
#pragma once

#include "platform/com/dispatch_object.h"

#include <span>

namespace wordserver {

class Application;

// Word's application-wide switches.
class Options final : public com::DispatchObject<Options> {
public:
    explicit Options(com::ComPtr<Application> application);
    ~Options() override;

    static std::span<const Binding> bindings();

    com::Variant checkSpellingAsYouType(com::Arguments& arguments);
    void putCheckSpellingAsYouType(com::Arguments& arguments);
    com::Variant checkGrammarAsYouType(com::Arguments& arguments);
    void putCheckGrammarAsYouType(com::Arguments& arguments);

private:
    // A counted reference, so the application outlives an Options object that a client still
    // holds.
    com::ComPtr<Application> application_;
};

} // namespace wordserver
