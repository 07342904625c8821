#include "tests/support/call_text.h"

#include "platform/com/dispatch.h"

namespace testsupport {

std::string kindOf(std::uint16_t flags) {
    std::string kind;
    auto add = [&](std::uint16_t flag, const char* name) {
        if (flags & flag)
            kind += (kind.empty() ? "" : "|") + std::string(name);
    };
    add(com::DISPATCH_METHOD, "method");
    add(com::DISPATCH_PROPERTYGET, "get");
    add(com::DISPATCH_PROPERTYPUT, "put");
    add(com::DISPATCH_PROPERTYPUTREF, "putref");
    return kind;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& part : parts)
        out += (out.empty() ? "" : ", ") + part;
    return out;
}

} // namespace testsupport
