#pragma once

#include "platform/com/variant.h"

#include <thread>

namespace python {

// Python may drop the last reference to an object on any thread, but a
// server object's proxy belongs to the thread whose apartment received it:
// only that thread may release it. A reference dropped elsewhere waits here
// for its own thread, which lets go of it at its next call or pump.
void releaseOnThread(std::thread::id owner, com::Variant reference);

// Lets go of the references other threads left for the calling one.
void releaseDeferred();

} // namespace python
