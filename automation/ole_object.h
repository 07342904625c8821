#pragma once

#include "platform/com/variant.h"

#include <string_view>

namespace automation {

// The class registered under a programmatic identifier ("Word.Application.10"):
// a new object of it, from an in-process or a local server, asked for
// automation. Failures raise automation::Error with the system's message.
com::Variant createOleObject(std::u16string_view progId);

// The class's running object from the running-object table, asked for
// automation. Failures (none running among them) raise automation::Error.
com::Variant getActiveOleObject(std::u16string_view progId);

} // namespace automation
