#pragma once

#include "platform/com/hresult.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace automation {

// The error a click handler raises: the message the user reads (UTF-8) and
// the status code of the failure behind it.
class Error : public std::runtime_error {
public:
    Error(const std::string& message, com::HRESULT code) : std::runtime_error(message), code_(code) {}
    com::HRESULT code() const { return code_; }

private:
    com::HRESULT code_;
};

// The message for a failed call: the server's description with trailing full
// stops, blanks and control characters removed; else the system's message
// for the code; else "OLE error %.8x".
std::string failureMessage(com::HRESULT code, std::u16string_view description);

// Raises the error for a failed call, its message made as failureMessage does.
[[noreturn]] void raiseFailure(com::HRESULT code, std::u16string_view description);

} // namespace automation
