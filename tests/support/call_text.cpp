/*
 * Turns automation values and call flags into short strings that tests can compare. A value is
 * tested for being a reference first, then an array, and only then by its scalar type; a reference
 * is followed by describing what it points to. Floating-point values pass through a helper that is
 * given the digit limits of their type.
 */
#include "tests/support/call_text.h"

#include "platform/com/dispatch.h"
#include "platform/com/safe_array.h"
#include "platform/com/text.h"

#include <cstdio>
#include <cstdlib>

namespace testsupport {

namespace {

// The shortest of `digits` and `exactDigits` significant digits that reads
// back as `value`.
template <typename Number> std::string numberText(Number value, int digits, int exactDigits) {
    char buffer[40];
    // With 15 digits 0.1 prints as 0.1 and reads back equal, so it stays. The sum 0.1 + 0.2 prints
    // as 0.3, reads back different, and is printed again with 17 digits as 0.30000000000000004.
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
    // The cast back to Number matters for floats: 0.1 read as a double differs from 0.1f, but
    // narrowed to float it is equal.
    if (static_cast<Number>(std::strtod(buffer, nullptr)) != value)
        std::snprintf(buffer, sizeof buffer, "%.*g", exactDigits, static_cast<double>(value));
    return buffer;
}

} // namespace

std::string describe(const com::Variant& value) {
    if (value.isByRef())
        return "&" + describe(*value.reference());
    if (value.isArray()) {
        std::string bounds;
        const com::SafeArray& array = value.array();
        for (std::size_t dimension = 0; dimension < array.bounds().size(); ++dimension)
            bounds += (bounds.empty() ? "" : ",") + std::to_string(array.lowerBound(dimension)) + ".." +
                      std::to_string(array.upperBound(dimension));
        return "Array[" + bounds + "]";
    }
    switch (value.type()) {
    case com::VarType::Empty:
        return "Empty";
    case com::VarType::I2:
        return "I2:" + std::to_string(value.i2());
    case com::VarType::I4:
        return "I4:" + std::to_string(value.i4());
    case com::VarType::R4:
        return "R4:" + numberText(value.r4(), 7, 9);
    case com::VarType::R8:
        return "R8:" + numberText(value.r8(), 15, 17);
    case com::VarType::Bool:
        return "Bool:" + std::to_string(value.boolean());
    case com::VarType::BStr:
        return "BStr:" + com::utf8(value.string());
    case com::VarType::Dispatch:
        // A cast across to an unrelated base, which succeeds only if the object's class also
        // derives from NamedObject. A null pointer casts to null and so reaches the return below.
        if (auto* object = dynamic_cast<const NamedObject*>(value.dispatch()))
            return "Dispatch:" + object->name();
        return value.dispatch() ? "Dispatch" : "Dispatch:null";
    case com::VarType::Unknown:
        return "Unknown";
    case com::VarType::Error: {
        char buffer[32];
        // The cast to unsigned makes a negative status print as its eight hexadecimal digits.
        std::snprintf(buffer, sizeof buffer, "Error:%.8x", static_cast<unsigned>(value.error()));
        return buffer;
    }
    default:
        return com::typeName(value.type());
    }
}

std::vector<std::string> describe(const std::vector<com::Variant>& values) {
    std::vector<std::string> out;
    for (const auto& value : values)
        out.push_back(describe(value));
    return out;
}

std::string kindOf(std::uint16_t flags) {
    std::string kind;
    auto add = [&](std::uint16_t flag, const char* name) {
        // Flags can be combined: method and get together give "method|get", and no known flag
        // gives an empty string.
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
