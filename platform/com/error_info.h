#pragma once

#include <optional>
#include <string>

#include "platform/com/guid.h"

namespace com {

// What a failing member leaves behind for a typed call to read.
struct ErrorInfo {
    Guid interfaceId;
    std::u16string source;
    std::u16string description;
};

// Per-thread error information: SetErrorInfo replaces it (nullopt clears
// it); GetErrorInfo hands it out once and clears it.
void SetErrorInfo(std::optional<ErrorInfo> info);
std::optional<ErrorInfo> GetErrorInfo();

} // namespace com
