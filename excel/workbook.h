#pragma once

#include "excel/sheets.h"

namespace excel {

// One workbook (_Workbook).
class Workbook : public automation::TypedObject {
public:
    using TypedObject::TypedObject;

    Sheets Worksheets() const;
};

} // namespace excel
