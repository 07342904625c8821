#pragma once

#include <cstdint>

namespace com {

// The kinds of value, numbered as automation numbers them.
enum class VarType : std::uint16_t {
    Empty = 0,
    Null = 1,
    I2 = 2,
    I4 = 3,
    R4 = 4,
    R8 = 5,
    Currency = 6,
    Date = 7,
    BStr = 8,
    Dispatch = 9,
    Error = 10,
    Bool = 11,
    Variant = 12,
    Unknown = 13,
    Array = 0x2000,
    ByRef = 0x4000,
};

constexpr VarType operator|(VarType left, VarType right) {
    return static_cast<VarType>(static_cast<std::uint16_t>(left) | static_cast<std::uint16_t>(right));
}

} // namespace com
