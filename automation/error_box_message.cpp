#include "automation/error_box_message.h"

namespace automation {

std::string errorBoxMessage(std::string_view message) {
    std::string text(message);
    // In UTF-8 the last byte is ASCII exactly when the last character is, and
    // every other character sorts after "." as its bytes do.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        text += '.';
    return text;
}

} // namespace automation
