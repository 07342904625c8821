#include "platform/vcl/message_pump.h"

#include "platform/vcl/server_busy_box.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <poll.h>

namespace vcl {

namespace {
using Clock = std::chrono::steady_clock;

// The time left until the server-busy box is due, never below zero; rounded
// up, so that the box never comes before its time.
std::chrono::milliseconds untilBusy(const com::WaitingCall& call, std::chrono::milliseconds delay) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(call.since + delay - Clock::now());
    return std::max(left, std::chrono::milliseconds(0));
}

// Without the event loop, while the application is quitting: readable
// within `limit`, or not (-1: no limit).
bool pollReadable(int descriptor, int limit) {
    pollfd entry{descriptor, POLLIN, 0};
    int count;
    while ((count = ::poll(&entry, 1, limit)) < 0 && errno == EINTR) {
    }
    return count > 0;
}
} // namespace

com::HRESULT pumpUntilReadable(com::WaitingCall& call, std::chrono::milliseconds serverBusyDelay) {
    bool readable = false;
    bool busy = false;
    {
        QEventLoop loop;
        QSocketNotifier notifier(call.descriptor, QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [&] {
            readable = true;
            notifier.setEnabled(false);
            loop.quit();
        });
        QTimer busyTimer;
        busyTimer.setSingleShot(true);
        // A coarse timer may fire a few percent early.
        busyTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&busyTimer, &QTimer::timeout, &loop, [&] {
            busy = true;
            loop.quit();
        });
        if (call.cancellable)
            busyTimer.start(untilBusy(call, serverBusyDelay));
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (readable)
        return com::S_OK;
    // The loop also returns at once while the application is quitting; the
    // answer is then waited for without the event loop.
    if (!busy) {
        const int limit = call.cancellable ? static_cast<int>(untilBusy(call, serverBusyDelay).count()) : -1;
        if (pollReadable(call.descriptor, limit))
            return com::S_OK;
    }
    if (!askToKeepWaiting(programName(call.serverPid)))
        return com::RPC_E_CALL_CANCELED;
    call.since = Clock::now();
    return com::S_OK;
}

void installMessagePump(std::chrono::milliseconds serverBusyDelay) {
    com::setMessagePump(
        [serverBusyDelay](com::WaitingCall& call) { return pumpUntilReadable(call, serverBusyDelay); });
}

} // namespace vcl
