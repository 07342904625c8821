#pragma once

#include "oleserver/ole_server.h"
#include "platform/typelib/word_library.h"

namespace oleserver {

// One Word document, held through _Document and subscribed to the
// document's events.
class WordDocument : public OleServer {
public:
    WordDocument()
        : OleServer({typelib::word::documentClass, typelib::word::document.iid,
                     typelib::word::documentEvents.iid}) {}
};

} // namespace oleserver
