/*
 * Holds the shared missing value that callers pass for omitted arguments.
 */
#include "oleserver/omitted_argument.h"

namespace oleserver {

com::Variant omittedArgument = com::Variant::missing();

} // namespace oleserver
