#pragma once

#include "oleserver/ole_server.h"
#include "platform/typelib/excel_library.h"

namespace oleserver {

// Excel's application object, held through _Application and subscribed to
// Excel's application events. defaultInterface() is its _Application.
class ExcelApplication : public OleServer {
public:
    ExcelApplication()
        : OleServer({typelib::excel::applicationClass, typelib::excel::application.iid,
                     typelib::excel::applicationEvents.iid}) {}
};

} // namespace oleserver
