#pragma once

#include "word/object.h"

namespace word {

// Word's application-wide switches.
class Options : public Object {
public:
    using Object::Object;

    void setCheckSpellingAsYouType(bool check) const;
    void setCheckGrammarAsYouType(bool check) const;
};

} // namespace word
