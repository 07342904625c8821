/*
 * Runs Word's find and replace as one call and reduces its answer to a bool.
 */
#include "word/find.h"

#include "platform/typelib/word_library.h"

namespace word {

using automation::byRef;
using automation::memberId;

bool Find::Execute(com::Variant& FindText, com::Variant& MatchCase, com::Variant& MatchWholeWord,
                   com::Variant& MatchWildcards, com::Variant& MatchSoundsLike,
                   com::Variant& MatchAllWordForms, com::Variant& Forward, com::Variant& Wrap,
                   com::Variant& Format, com::Variant& ReplaceWith, com::Variant& Replace,
                   com::Variant& MatchKashida, com::Variant& MatchDiacritics, com::Variant& MatchAlefHamza,
                   com::Variant& MatchControl) const {
    // The list must keep the order of the parameters, because the arguments go by position: the
    // text to find is first, the replacement text tenth and the replace mode eleventh. The
    // references point at the caller's variants, which must stay alive until the call returns. A
    // result of false means no match, not a failed call.
    return booleanOf(method(memberId(typelib::word::find, "Execute"),
                            {byRef(FindText), byRef(MatchCase), byRef(MatchWholeWord), byRef(MatchWildcards),
                             byRef(MatchSoundsLike), byRef(MatchAllWordForms), byRef(Forward), byRef(Wrap),
                             byRef(Format), byRef(ReplaceWith), byRef(Replace), byRef(MatchKashida),
                             byRef(MatchDiacritics), byRef(MatchAlefHamza), byRef(MatchControl)}));
}

} // namespace word
