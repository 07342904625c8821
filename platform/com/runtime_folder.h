#pragma once

#include "platform/com/hresult.h"

#include <filesystem>

namespace com {

// The user's folder for the running-object table: $XDG_RUNTIME_DIR/quenlow-com,
// else /tmp/quenlow-com-<uid>, created mode 0700 when missing. E_ACCESSDENIED
// when the folder is not a plain folder of the user's own or others may
// enter it.
HRESULT runtimeFolder(std::filesystem::path* folder);

} // namespace com
