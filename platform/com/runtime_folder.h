#pragma once

#include "platform/com/hresult.h"

#include <filesystem>

namespace com {

// The user's folder for the running-object table: $XDG_RUNTIME_DIR/quenlow-com,
// else /tmp/quenlow-com-<uid>, created mode 0700 when missing. E_ACCESSDENIED
// when the folder is not a plain folder of the user's own or others may
// enter it, ERROR_PATH_NOT_FOUND_HR when its parent is missing; either way
// the thread's error information says which folder is wrong, how, and what
// to do about it.
HRESULT runtimeFolder(std::filesystem::path* folder);

} // namespace com
