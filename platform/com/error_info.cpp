/*
 * Keeps a failure's details in one slot per thread, empty until set; std::exchange empties it on
 * reading.
 */
#include "platform/com/error_info.h"

#include <utility>

namespace com {

namespace {
thread_local std::optional<ErrorInfo> threadErrorInfo;
}

void SetErrorInfo(std::optional<ErrorInfo> info) { threadErrorInfo = std::move(info); }

std::optional<ErrorInfo> GetErrorInfo() { return std::exchange(threadErrorInfo, std::nullopt); }

} // namespace com
