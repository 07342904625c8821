#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace com {

// A 128-bit identifier of a class or an interface, written
// {xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}.
struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    friend constexpr bool operator==(const Guid&, const Guid&) = default;
    constexpr bool isNull() const { return *this == Guid{}; }
};

namespace detail {
constexpr int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

constexpr std::optional<Guid> parse(std::string_view text) {
    if (text.size() != 38 || text.front() != '{' || text.back() != '}')
        return std::nullopt;
    std::string_view body = text.substr(1, 36);
    if (body[8] != '-' || body[13] != '-' || body[18] != '-' || body[23] != '-')
        return std::nullopt;
    std::array<std::uint8_t, 16> bytes{};
    std::size_t byte = 0;
    for (std::size_t i = 0; i < body.size();) {
        if (body[i] == '-') {
            ++i;
            continue;
        }
        int high = hexValue(body[i]);
        int low = hexValue(body[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[byte++] = static_cast<std::uint8_t>(high * 16 + low);
        i += 2;
    }
    Guid guid;
    guid.data1 = (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) |
                 (std::uint32_t(bytes[2]) << 8) | bytes[3];
    guid.data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    guid.data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    for (std::size_t i = 0; i < 8; ++i)
        guid.data4[i] = bytes[8 + i];
    return guid;
}
} // namespace detail

// Parses the braced form; any other text gives no identifier at all.
constexpr std::optional<Guid> parseGuid(std::string_view text) { return detail::parse(text); }

// A GUID written in the source: malformed text does not compile.
consteval Guid guid(const char* text) {
    std::string_view view(text);
    auto parsed = detail::parse(view);
    if (!parsed)
        throw "malformed GUID literal";
    return *parsed;
}

// The braced form in capitals, as the registry and the running-object table write it.
std::string formatGuid(const Guid& guid);

struct GuidHash {
    std::size_t operator()(const Guid& guid) const noexcept;
};

inline constexpr Guid IID_NULL{};

} // namespace com
