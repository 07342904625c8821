#pragma once

#include "platform/com/variant.h"

namespace oleserver {

// The one value that tells a server an optional argument is left out: the
// error kind holding DISP_E_PARAMNOTFOUND, set at module initialisation.
// Typed calls pass it by reference, so it is a variable, as every
// by-reference argument is.
extern com::Variant omittedArgument;

} // namespace oleserver
