#pragma once

#include "oleserver/ole_server.h"
#include "platform/typelib/word_library.h"

namespace oleserver {

// Word's application object, held through _Application and subscribed to
// Word's application events.
class WordApplication : public OleServer {
public:
    WordApplication()
        : OleServer({typelib::word::applicationClass, typelib::word::application.iid,
                     typelib::word::applicationEvents.iid}) {}
};

} // namespace oleserver
