#pragma once

#include "platform/com/hresult.h"

#include <chrono>
#include <functional>

namespace com {

// Initialises the calling thread as a single-threaded apartment: S_OK the
// first time, S_FALSE when it already is one. Each successful call is
// matched by one CoUninitialize.
HRESULT CoInitialize();
void CoUninitialize();
bool isApartmentInitialized();

// A call of this thread that waits for its answer, as the message pump
// sees it.
struct WaitingCall {
    // Readable when something arrives for this thread.
    int descriptor = -1;
    // The process that is to answer; 0 when unknown.
    int serverPid = 0;
    // When the waiting began. A pump that bounds the wait counts from here,
    // and may move it on (when the user chose to go on waiting).
    std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now();
    // False while a server is being started or connected to: those waits
    // have bounds of their own, and a pump must not end them.
    bool cancellable = false;
};

// While a call waits for its answer, the runtime runs the apartment's
// message pump instead of blocking: the pump is called with the waiting
// call and returns S_OK when the call's descriptor is readable, or earlier
// after it has done other work (the runtime then looks and calls it again).
// It may instead end a cancellable call by returning the failure the call
// is to fail with (RPC_E_CALL_CANCELED when the user gave it up,
// RPC_E_TIMEOUT when it waited too long); the answer, should it come later,
// is then dropped. The default pump just waits for the descriptor. An
// application with a user interface installs one that keeps its event loop
// running without user input, so that its windows repaint and the clipboard
// it owns stays served while it waits.
using MessagePump = std::function<HRESULT(WaitingCall& call)>;
void setMessagePump(MessagePump pump);
// Waits once through the installed pump: S_OK, or the failure it ends the
// call with.
HRESULT pumpUntilReadable(WaitingCall& call);
// Whether this thread has a message pump of its own installed.
bool hasMessagePump();
// Waits once through the installed pump for `descriptor`, as a wait that
// cannot be cancelled.
void pumpUntilReadable(int descriptor);
// Blocks until `descriptor` is readable, without any pump: the default.
void waitUntilReadable(int descriptor);

} // namespace com
