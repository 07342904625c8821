#pragma once

#include <stdexcept>

namespace excelserver {

// A failure of the workbook model or the file reader; its message is the
// description a person reads.
class ExcelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace excelserver
