#pragma once

#include "platform/com/variant.h"

#include <string_view>

namespace tools {

// Which application object a run works on.
enum class Connection {
    RunningElseNew, // the running one when there is one, else a new one
    New,
    Running,
};

// The automation interface of the application registered under `progId`.
// Failures raise automation::Error with the system's message for the
// status ("Invalid class string" for an unknown identifier).
com::Variant applicationObject(std::string_view progId, Connection connection);

} // namespace tools
