/*
 * Turns a failed call's status and description into the text a user reads and throws it together
 * with the code.
 */
#include "automation/error.h"

#include "platform/com/text.h"

#include <cstdio>

namespace automation {

namespace {
// A description made up only of stops and blanks becomes empty and so counts as none.
std::u16string_view trimmedDescription(std::u16string_view description) {
    while (!description.empty() && (description.back() <= u' ' || description.back() == u'.'))
        description.remove_suffix(1);
    return description;
}
} // namespace

std::string failureMessage(com::HRESULT code, std::u16string_view description) {
    std::u16string_view trimmed = trimmedDescription(description);
    if (!trimmed.empty())
        return com::utf8(trimmed);
    if (std::string_view system = com::systemMessage(code); !system.empty())
        return std::string(system);
    char buffer[32];
    // The cast keeps the bits of a negative status, so E_INVALIDARG reads "OLE error 80070057".
    std::snprintf(buffer, sizeof buffer, "OLE error %.8x", static_cast<unsigned>(code));
    return buffer;
}

void raiseFailure(com::HRESULT code, std::u16string_view description) {
    throw Error(failureMessage(code, description), code);
}

} // namespace automation
