#pragma once

#include "platform/com/hresult.h"
#include "platform/com/shared_text.h"
#include "platform/com/unknown.h"
#include "platform/com/var_type.h"

#include <cstdint>
#include <string>
#include <utility>

namespace com {

struct IDispatch;
class SafeArray;

using VariantBool = std::int16_t;
inline constexpr VariantBool VARIANT_TRUE = -1;
inline constexpr VariantBool VARIANT_FALSE = 0;

// An automation value. Copies are deep for arrays and take a new reference
// for objects; a by-reference value points at another value it does not own.
//
// Sixteen bytes, as the platform's own value is: the kind and one word of
// payload. Numbers live in the word itself; a text (shared, see
// SharedText), an object and an array are held through it. Arrays of a
// hundred thousand values are common, so making, moving and destroying a
// value that holds a number is a few instructions, written inline.
class Variant {
public:
    Variant() noexcept : integer_(0) {}
    Variant(std::int32_t value) noexcept : type_(VarType::I4), integer_(value) {}
    Variant(float value) noexcept : type_(VarType::R4), real_(value) {}
    Variant(double value) noexcept : type_(VarType::R8), real_(value) {}
    Variant(bool value) noexcept : type_(VarType::Bool), integer_(value ? VARIANT_TRUE : VARIANT_FALSE) {}
    Variant(std::u16string value);
    // A text shared with its other holders rather than copied.
    Variant(SharedText text) noexcept : type_(VarType::BStr), text_(text.detach()) {}
    Variant(const char16_t* value) : Variant(std::u16string(value)) {}
    Variant(ComPtr<IDispatch> object);
    Variant(SafeArray array);
    // Not a Boolean: a literal string must never become True by accident.
    Variant(const char*) = delete;

    static Variant null();
    static Variant fromI2(std::int16_t value);
    static Variant fromCurrency(std::int64_t tenThousandths);
    static Variant fromDate(double serial);
    static Variant fromUnknown(ComPtr<IUnknown> object);
    static Variant fromError(HRESULT code);
    // The marker that tells a server an optional argument is left out.
    static Variant missing() { return fromError(DISP_E_PARAMNOTFOUND); }
    // A reference to `target`, which must outlive this value.
    static Variant byRef(Variant* target);

    Variant(const Variant& other) : type_(other.type_), integer_(other.integer_) {
        if (holdsResource(type_))
            copyResource();
    }
    Variant(Variant&& other) noexcept : type_(other.type_), integer_(other.integer_) {
        other.type_ = VarType::Empty;
        other.integer_ = 0;
    }
    Variant& operator=(const Variant& other) {
        if (this != &other) {
            Variant copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    Variant& operator=(Variant&& other) noexcept {
        if (this == &other)
            return *this;
        if (!holdsResource(type_)) {
            // Nothing to release: the common case of filling an element.
            type_ = std::exchange(other.type_, VarType::Empty);
            integer_ = std::exchange(other.integer_, 0);
            return *this;
        }
        // Take the new value first: releasing what was held may run code
        // that looks at this value again.
        Variant old(std::move(*this));
        type_ = std::exchange(other.type_, VarType::Empty);
        integer_ = std::exchange(other.integer_, 0);
        return *this;
    }
    ~Variant() {
        if (holdsResource(type_))
            releaseResource();
    }

    VarType type() const { return type_; }
    bool isEmpty() const { return type_ == VarType::Empty; }
    bool isNull() const { return type_ == VarType::Null; }
    bool isMissing() const { return type_ == VarType::Error && error() == DISP_E_PARAMNOTFOUND; }
    // An array of values; an array of doubles is told apart.
    bool isArray() const { return type_ == (VarType::Array | VarType::Variant); }
    bool isArrayOfDoubles() const { return type_ == (VarType::Array | VarType::R8); }
    bool holdsArray() const { return isArray() || isArrayOfDoubles(); }
    bool isByRef() const { return type_ == (VarType::ByRef | VarType::Variant); }
    bool isObject() const { return type_ == VarType::Dispatch || type_ == VarType::Unknown; }

    // Accessors for the kind the value holds; asking for another kind is a
    // programming error and gives the kind's zero value.
    std::int16_t i2() const { return type_ == VarType::I2 ? static_cast<std::int16_t>(integer_) : 0; }
    std::int32_t i4() const { return type_ == VarType::I4 ? static_cast<std::int32_t>(integer_) : 0; }
    float r4() const { return type_ == VarType::R4 ? static_cast<float>(real_) : 0.0f; }
    double r8() const { return type_ == VarType::R8 ? real_ : 0.0; }
    std::int64_t currency() const { return type_ == VarType::Currency ? integer_ : 0; }
    double date() const { return type_ == VarType::Date ? real_ : 0.0; }
    VariantBool boolean() const {
        return type_ == VarType::Bool ? static_cast<VariantBool>(integer_) : VARIANT_FALSE;
    }
    const std::u16string& string() const {
        return SharedText::textOf(type_ == VarType::BStr ? text_ : nullptr);
    }
    // The text held, shared; empty for another kind.
    SharedText sharedText() const;
    IDispatch* dispatch() const;
    IUnknown* unknown() const { return isObject() ? object_ : nullptr; }
    HRESULT error() const { return type_ == VarType::Error ? static_cast<HRESULT>(integer_) : S_OK; }
    // The array held, of either kind; an empty array of values for another
    // kind (the non-const form turns the value into one).
    const SafeArray& array() const;
    SafeArray& array();
    Variant* reference() const { return isByRef() ? target_ : nullptr; }

    // The value itself, or the one a by-reference value points at.
    const Variant& dereferenced() const { return isByRef() && target_ ? *target_ : *this; }
    Variant& dereferenced() { return isByRef() && target_ ? *target_ : *this; }

    void clear() { Variant old(std::move(*this)); }

    friend bool operator==(const Variant& left, const Variant& right);

private:
    // The kinds whose payload is held through the word and must be copied
    // and released with the value.
    static constexpr bool holdsResource(VarType type) {
        constexpr unsigned heldKinds = (1u << static_cast<unsigned>(VarType::BStr)) |
                                       (1u << static_cast<unsigned>(VarType::Dispatch)) |
                                       (1u << static_cast<unsigned>(VarType::Unknown));
        const auto kind = static_cast<unsigned>(type);
        return kind < 16
                   ? ((heldKinds >> kind) & 1u) != 0
                   : type == (VarType::Array | VarType::Variant) || type == (VarType::Array | VarType::R8);
    }
    Variant(VarType type, std::int64_t integer) noexcept : type_(type), integer_(integer) {}
    Variant(VarType type, double real) noexcept : type_(type), real_(real) {}
    void copyResource();
    void releaseResource() noexcept;

    VarType type_ = VarType::Empty;
    union {
        std::int64_t integer_;   // I2, I4, Currency, Error, Bool
        double real_;            // R4, R8, Date
        SharedText::Node* text_; // BStr; null for the empty text
        IUnknown* object_;       // Dispatch, Unknown; one reference, or null
        SafeArray* array_;       // Array of Variant or of R8, never null
        Variant* target_;        // ByRef of Variant, not owned
    };
};
static_assert(sizeof(Variant) == 16);

// The name of a kind as error messages write it: "Error", "String", "Dispatch", ...
const char* typeName(VarType type);

} // namespace com

// A value may hold an array, so whoever holds values can hold arrays too.
#include "platform/com/safe_array.h"
