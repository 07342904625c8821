#pragma once

#include "automation/typed_object.h"

namespace word {

// Word's find and replace over a range.
class Find : public automation::TypedObject {
public:
    using TypedObject::TypedObject;

    // Every argument goes by reference, in Word's order; true when the text
    // was found.
    bool Execute(com::Variant& FindText, com::Variant& MatchCase, com::Variant& MatchWholeWord,
                 com::Variant& MatchWildcards, com::Variant& MatchSoundsLike, com::Variant& MatchAllWordForms,
                 com::Variant& Forward, com::Variant& Wrap, com::Variant& Format, com::Variant& ReplaceWith,
                 com::Variant& Replace, com::Variant& MatchKashida, com::Variant& MatchDiacritics,
                 com::Variant& MatchAlefHamza, com::Variant& MatchControl) const;
};

} // namespace word
