#pragma once

#include "excel/range.h"

namespace excel {

// One worksheet (_Worksheet).
class Worksheet : public automation::TypedObject {
public:
    using TypedObject::TypedObject;

    Range Cells() const;
};

// The object a Sheets collection hands out, as a worksheet: "Interface not
// supported" when it does not answer _Worksheet.
Worksheet asWorksheet(const com::ComPtr<com::IDispatch>& sheet);

} // namespace excel
