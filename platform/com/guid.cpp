/*
 * Writes a Guid as braced capital hex and mixes its fields into a hash for unordered containers.
 */
#include "platform/com/guid.h"

#include <cstdio>

namespace com {

std::string formatGuid(const Guid& guid) {
    // Room for 38 characters, the length detail::parse asks for, and the terminating null.
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(guid.data1), guid.data2, guid.data3, guid.data4[0], guid.data4[1],
                  guid.data4[2], guid.data4[3], guid.data4[4], guid.data4[5], guid.data4[6], guid.data4[7]);
    return text;
}

std::size_t GuidHash::operator()(const Guid& guid) const noexcept {
    std::size_t hash = guid.data1;
    hash = hash * 31 + guid.data2;
    hash = hash * 31 + guid.data3;
    for (auto byte : guid.data4)
        hash = hash * 31 + byte;
    return hash;
}

} // namespace com
