#pragma once

#include "platform/com/hresult.h"

#include <functional>

namespace com {

// Initialises the calling thread as a single-threaded apartment: S_OK the
// first time, S_FALSE when it already is one. Each successful call is
// matched by one CoUninitialize.
HRESULT CoInitialize();
void CoUninitialize();
bool isApartmentInitialized();

// While a call waits for its answer, the runtime runs the apartment's
// message pump instead of blocking: the pump is called with the descriptor
// the answer will arrive on and returns when that descriptor is readable, or
// earlier after it has done other work (the runtime then looks and calls it
// again). The default pump just waits for the descriptor. An application
// with a user interface installs one that keeps its event loop running
// without user input, so that its windows repaint and the clipboard it owns
// stays served while it waits.
using MessagePump = std::function<void(int descriptor)>;
void setMessagePump(MessagePump pump);
// Waits once, through the installed pump, for `descriptor` to be readable.
void pumpUntilReadable(int descriptor);
// Blocks until `descriptor` is readable, without any pump: the default.
void waitUntilReadable(int descriptor);

} // namespace com
