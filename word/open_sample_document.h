#pragma once

#include "oleserver/word_application.h"
#include "oleserver/word_document.h"
#include "word/documents.h"

#include <string_view>

namespace word {

// The references the opening takes; the handler that opened the sample
// holds them until it ends.
struct SampleDocument {
    Documents documents;
    Document opened;
    Document active;
};

// Connects WordApplication1, shows Word, opens ProgramFolder + `name` and
// binds WordDocument1 to Word's active document (switching it to
// ckAttachToInterface first). A failed step ends it there: a failed open
// leaves WordDocument1 bound and kinded as before.
SampleDocument OpenSampleDocument(oleserver::WordApplication& WordApplication1,
                                  oleserver::WordDocument& WordDocument1, std::string_view name);

} // namespace word
