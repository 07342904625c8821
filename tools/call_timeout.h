#pragma once

#include <chrono>
#include <string>

namespace tools {

// Bounds how long one call waits for its server: while it lives it is the
// apartment's message pump, which fails a call that has waited longer than
// `limit` with RPC_E_TIMEOUT. Starting and connecting to a server keep
// their own bound.
class CallTimeout {
public:
    explicit CallTimeout(std::chrono::seconds limit);
    ~CallTimeout();
    CallTimeout(const CallTimeout&) = delete;
    CallTimeout& operator=(const CallTimeout&) = delete;

    std::chrono::seconds limit() const { return limit_; }

private:
    std::chrono::seconds limit_;
};

// "the server did not answer within 60 seconds".
std::string noAnswerText(std::chrono::seconds limit);

} // namespace tools
