/*
 * Bounds waiting calls through a message pump that polls the call's descriptor. The limit counts
 * from when the call began, so repeated waits share one allowance.
 */
#include "tools/call_timeout.h"

#include "platform/com/apartment.h"

#include <cerrno>
#include <poll.h>

namespace tools {

namespace {
using Clock = std::chrono::steady_clock;

com::HRESULT waitWithin(com::WaitingCall& call, std::chrono::seconds limit) {
    // Minus one makes poll wait without limit, which is what a call that cannot be cancelled gets.
    int left = -1;
    if (call.cancellable) {
        const auto remaining =
            std::chrono::duration_cast<std::chrono::milliseconds>(call.since + limit - Clock::now());
        if (remaining.count() <= 0)
            return com::RPC_E_TIMEOUT;
        left = static_cast<int>(remaining.count());
    }
    pollfd entry{call.descriptor, POLLIN, 0};
    while (::poll(&entry, 1, left) < 0 && errno == EINTR) {
    }
    return com::S_OK;
}
} // namespace

CallTimeout::CallTimeout(std::chrono::seconds limit) : limit_(limit) {
    // Captures the limit by value, so the pump does not refer to this object.
    com::setMessagePump([limit](com::WaitingCall& call) { return waitWithin(call, limit); });
}

CallTimeout::~CallTimeout() {
    com::setMessagePump({});
}

std::string noAnswerText(std::chrono::seconds limit) {
    const auto count = limit.count();
    return "the server did not answer within " + std::to_string(count) +
           (count == 1 ? " second" : " seconds");
}

} // namespace tools
