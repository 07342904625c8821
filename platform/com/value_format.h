#pragma once

#include "platform/com/hresult.h"
#include "platform/com/variant.h"
#include "platform/com/wire_format.h"

#include <cstddef>
#include <cstdint>

namespace com::wire {

// A value travels as its u16 kind and then its payload. Arrays travel as
// their dimensions and bounds, then their elements; the tags below stand in
// for elements' kinds inside an array.

// Elements of all arrays in one frame together; bounds what a small frame
// can make the receiver allocate.
inline constexpr std::size_t MAX_ELEMENTS = std::size_t{4} << 20;

inline constexpr std::uint16_t ARRAY_OF_VARIANTS =
    static_cast<std::uint16_t>(VarType::Array | VarType::Variant);
// An array of doubles travels as its bounds and then its numbers, packed.
inline constexpr std::uint16_t ARRAY_OF_DOUBLES = static_cast<std::uint16_t>(VarType::Array | VarType::R8);

// Inside an array, consecutive elements of one kind can travel as a run:
// this tag, a u32 count of two or more, and the payloads alone, packed.
// Arrays are mostly numbers and blanks in long stretches, and a run of
// doubles is copied as it lies in memory.
inline constexpr std::uint16_t RUN_OF_DOUBLES = 0x7FF0;
inline constexpr std::uint16_t RUN_OF_EMPTY = 0x7FF1;
inline constexpr std::size_t SHORTEST_RUN = 2;
// An array of values held packed, of several kinds, travels whole as this
// tag in place of its elements: a u32 count of texts and the texts, then
// every element's kind as a byte, then every element's word. Where such
// arrays come from and go is told once, in platform/com/packed_values.h.
inline constexpr std::uint16_t PACKED_VALUES = 0x7FF2;

// Why a value cannot travel, its elements aside.
enum class Refusal { None, Kind, Nesting, Dimensions };

// Whether a value of this kind travels as its payload alone.
constexpr bool travelsAsScalar(VarType type) {
    switch (type) {
    case VarType::Empty:
    case VarType::Null:
    case VarType::I2:
    case VarType::I4:
    case VarType::R4:
    case VarType::R8:
    case VarType::Currency:
    case VarType::Date:
    case VarType::BStr:
    case VarType::Error:
    case VarType::Bool:
    case VarType::Dispatch:
    case VarType::Unknown:
        return true;
    default:
        return false;
    }
}

// The encoder's rules for a value found `depth` arrays deep: a scalar
// travels; an array within the bounds of nesting and dimensions travels if
// its elements do; nothing else does (references, arrays of other kinds).
Refusal refusalOf(const Variant& value, std::size_t depth);

// The same checks as encoding makes, without encoding: S_OK or
// DISP_E_BADVARTYPE.
HRESULT checkTravels(const Variant& value);

} // namespace com::wire
