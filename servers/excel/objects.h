#pragma once

// The automation objects of the object model. Each one is a view on the
// session's model: made afresh whenever a client asks for it, holding the
// model parts it shows, and failing cleanly once they are closed.

#include "platform/com/dispatch.h"
#include "platform/com/hresult.h"
#include "platform/typelib/excel_library.h"
#include "servers/excel/session.h"

#include <memory>

namespace excelserver {

// The status of a member that fails for a reason of the model's own.
inline constexpr com::HRESULT applicationError = com::hresult(typelib::excel::constants::applicationError);

// How a range counts and indexes its parts: cells (row by row), columns
// (Columns) or rows (Rows).
enum class RangeShape { Cells, Columns, Rows };

com::ComPtr<com::IDispatch> makeWorkbooksObject(std::shared_ptr<Session> session);
com::ComPtr<com::IDispatch> makeWorkbookObject(std::shared_ptr<Session> session,
                                               std::shared_ptr<Workbook> workbook);
com::ComPtr<com::IDispatch> makeSheetsObject(std::shared_ptr<Session> session,
                                             std::shared_ptr<Workbook> workbook);
com::ComPtr<com::IDispatch> makeWorksheetObject(std::shared_ptr<Session> session,
                                                std::shared_ptr<Worksheet> sheet);
com::ComPtr<com::IDispatch> makeRangeObject(std::shared_ptr<Session> session,
                                            std::shared_ptr<Worksheet> sheet, const CellArea& area,
                                            RangeShape shape = RangeShape::Cells);

// The open workbook that holds `sheet`; null once it is closed.
std::shared_ptr<Workbook> workbookOf(const Session& session, const Worksheet& sheet);

} // namespace excelserver
