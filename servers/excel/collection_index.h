#pragma once

#include "platform/com/dispatch_object.h"
#include "servers/excel/session.h"

#include <memory>

namespace excelserver {

// The item that an Index argument names: a number from 1, or a name found
// without regard to case. Fails with DISP_E_BADINDEX when there is none.
std::shared_ptr<Workbook> workbookAt(const Session& session, const com::Arguments& arguments,
                                     std::size_t index);
std::shared_ptr<Worksheet> sheetAt(const Workbook& workbook, const com::Arguments& arguments,
                                   std::size_t index);

} // namespace excelserver
