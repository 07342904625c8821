/*
 * Keeps per-thread apartment state, an initialisation count and an optional message pump, and
 * routes waits for a descriptor through that pump or, without one, through a blocking poll.
 */
#include "platform/com/apartment.h"

#include <cerrno>
#include <poll.h>

namespace com {

namespace {
thread_local int initializeCount = 0;
thread_local MessagePump installedPump;
} // namespace

void waitUntilReadable(int descriptor) {
    pollfd entry{descriptor, POLLIN, 0};
    // A signal can interrupt poll before anything arrives; only then is the wait repeated.
    while (::poll(&entry, 1, -1) < 0 && errno == EINTR) {
    }
}

HRESULT CoInitialize() {
    return initializeCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    // Surplus calls are ignored, so the count does not go below zero.
    if (initializeCount > 0)
        --initializeCount;
}

bool isApartmentInitialized() {
    return initializeCount > 0;
}

void setMessagePump(MessagePump pump) {
    installedPump = std::move(pump);
}

bool hasMessagePump() {
    return static_cast<bool>(installedPump);
}

HRESULT pumpUntilReadable(WaitingCall& call) {
    if (installedPump)
        return installedPump(call);
    waitUntilReadable(call.descriptor);
    return S_OK;
}

void pumpUntilReadable(int descriptor) {
    WaitingCall call;
    call.descriptor = descriptor;
    pumpUntilReadable(call);
}

} // namespace com
