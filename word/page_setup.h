#pragma once

#include "automation/typed_object.h"

#include <cstdint>

namespace word {

// A document's page size, orientation and margins; lengths in points.
class PageSetup : public automation::TypedObject {
public:
    using TypedObject::TypedObject;

    void setPageWidth(float points) const;
    void setPageHeight(float points) const;
    void setOrientation(std::int32_t orientation) const;
    void setTopMargin(float points) const;
    void setBottomMargin(float points) const;
    void setLeftMargin(float points) const;
    void setRightMargin(float points) const;
};

} // namespace word
