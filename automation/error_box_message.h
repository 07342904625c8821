#pragma once

#include <string>
#include <string_view>

namespace automation {

// The text the application's error box shows for an error's message (UTF-8):
// a "." is appended when the message's last character sorts after ".".
std::string errorBoxMessage(std::string_view message);

} // namespace automation
