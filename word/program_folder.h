#pragma once

#include <string>

namespace word {

// The folder of the running executable as the system reports it
// (/proc/self/exe), cut after its last "/": a file name is appended to it
// directly. Worked out afresh on every call.
std::string ProgramFolder();

} // namespace word
