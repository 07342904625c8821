/*
 * Wraps Word's options object so that callers can set the two as-you-type proofing switches,
 * write-only here.
 */
#pragma once

#include "automation/typed_object.h"

namespace word {

// Word's application-wide switches.
class Options : public automation::TypedObject {
public:
    using TypedObject::TypedObject;

    void setCheckSpellingAsYouType(bool check) const;
    void setCheckGrammarAsYouType(bool check) const;
};

} // namespace word
