/*
 * Turns each switch into one property write on the Word object, finding the member by its name in
 * the type library's description.
 */
#include "word/options.h"

#include "platform/typelib/word_library.h"

namespace word {

using automation::memberId;

namespace {
const com::InterfaceInfo& members = typelib::word::options;
}

void Options::setCheckSpellingAsYouType(bool check) const {
    put(memberId(members, "CheckSpellingAsYouType"), check);
}

void Options::setCheckGrammarAsYouType(bool check) const {
    put(memberId(members, "CheckGrammarAsYouType"), check);
}

} // namespace word
