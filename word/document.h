#pragma once

#include "oleserver/word_document.h"
#include "word/frames.h"
#include "word/page_setup.h"
#include "word/range.h"
#include "word/tables.h"

#include <cstdint>

namespace word {

// One Word document (_Document).
class Document : public automation::TypedObject {
public:
    using TypedObject::TypedObject;

    // Characters Start (included) to End (excluded); both by reference.
    word::Range Range(com::Variant& Start, com::Variant& End) const;
    word::PageSetup PageSetup() const;
    word::Tables Tables() const;
    word::Frames Frames() const;
    std::int32_t ComputeStatistics(std::int32_t Statistic, com::Variant& IncludeFootnotesAndEndnotes) const;
};

// The document the component holds, the component connected first.
Document document(oleserver::WordDocument& component);

} // namespace word
