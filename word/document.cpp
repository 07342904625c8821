/*
 * Wraps Word's document object, turning each method into a call by member id and its result into a
 * typed object or a number. Objects reached from here, such as tables and frames, are new wrappers
 * on each call.
 */
#include "word/document.h"

namespace word {

using automation::byRef;
using automation::memberId;

namespace {
const com::InterfaceInfo& members = typelib::word::document;
}

// Positions count from 0, so 0 and 5 cover the first five characters. Both variants must outlive
// the call, as it refers to them directly.
Range Document::Range(com::Variant& Start, com::Variant& End) const {
    return word::Range(objectOf(method(memberId(members, "Range"), {byRef(Start), byRef(End)})));
}

PageSetup Document::PageSetup() const {
    return word::PageSetup(objectOf(get(memberId(members, "PageSetup"))));
}

Tables Document::Tables() const {
    return word::Tables(objectOf(get(memberId(members, "Tables"))));
}

Frames Document::Frames() const {
    return word::Frames(objectOf(get(memberId(members, "Frames"))));
}

std::int32_t Document::ComputeStatistics(std::int32_t Statistic,
                                         com::Variant& IncludeFootnotesAndEndnotes) const {
    // The arguments differ in kind: the statistic goes by value in a temporary, the flag as a
    // reference to the caller's variant.
    return integerOf(method(memberId(members, "ComputeStatistics"),
                            {com::Variant(Statistic), byRef(IncludeFootnotesAndEndnotes)}));
}

Document document(oleserver::WordDocument& component) {
    return Document(component.defaultInterface());
}

} // namespace word
