#pragma once

#include "platform/com/apartment.h"

#include <chrono>

namespace vcl {

// How long a call waits for its server before the user is asked whether to
// go on waiting.
inline constexpr std::chrono::milliseconds defaultServerBusyDelay = std::chrono::seconds(5);

// Installs the apartment's message pump for a Qt program: while a call waits
// for its answer, a nested event loop runs everything but user input until
// the answer's descriptor is readable, so that the windows repaint, timers
// run and the clipboard stays served. Input that arrives meanwhile waits in
// the queue until the handler has returned. A call that has waited
// `serverBusyDelay` is shown in the server-busy box: Retry waits that long
// again, Cancel fails the call with RPC_E_CALL_CANCELED.
void installMessagePump(std::chrono::milliseconds serverBusyDelay = defaultServerBusyDelay);

// One wait of that pump.
com::HRESULT pumpUntilReadable(com::WaitingCall& call, std::chrono::milliseconds serverBusyDelay);

} // namespace vcl
