/*
 * Publishes two as-you-type checking switches as automation properties. The table pairs each
 * member id with a getter and a putter, and both forward to the Application; nothing is cached
 * here, so a value put through one Options object is what another over the same application reads.
 */
#include "servers/word/options.h"

#include "platform/typelib/word_library.h"
#include "servers/word/application.h"
#include "servers/word/com_values.h"

namespace wordserver {

Options::Options(com::ComPtr<Application> application)
    : DispatchObject(typelib::word::options), application_(std::move(application)) {}

Options::~Options() = default;

std::span<const Options::Binding> Options::bindings() {
    using typelib::word::options;
    // Being static, the table is built on the first call and outlives it, which the returned span
    // needs.
    static const Binding table[] = {
        {com::memberId(options, "CheckSpellingAsYouType"), &Options::checkSpellingAsYouType,
         &Options::putCheckSpellingAsYouType},
        {com::memberId(options, "CheckGrammarAsYouType"), &Options::checkGrammarAsYouType,
         &Options::putCheckGrammarAsYouType},
    };
    return table;
}

com::Variant Options::checkSpellingAsYouType(com::Arguments&) {
    return booleanValue(application_->checkSpellingAsYouType());
}

void Options::putCheckSpellingAsYouType(com::Arguments& arguments) {
    application_->setCheckSpellingAsYouType(arguments.putBoolean());
}

com::Variant Options::checkGrammarAsYouType(com::Arguments&) {
    return booleanValue(application_->checkGrammarAsYouType());
}

void Options::putCheckGrammarAsYouType(com::Arguments& arguments) {
    application_->setCheckGrammarAsYouType(arguments.putBoolean());
}

} // namespace wordserver
