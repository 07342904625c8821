#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/com/hresult.h"
#include "platform/com/unknown.h"

namespace com {

struct IDispatch;
class SafeArray;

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

using VariantBool = std::int16_t;
inline constexpr VariantBool VARIANT_TRUE = -1;
inline constexpr VariantBool VARIANT_FALSE = 0;

// An automation value. Copies are deep for arrays and take a new reference
// for objects; a by-reference value points at another value it does not own.
class Variant {
public:
    Variant() = default;
    Variant(std::int32_t value) : type_(VarType::I4), storage_(std::int64_t{value}) {}
    Variant(float value) : type_(VarType::R4), storage_(double{value}) {}
    Variant(double value) : type_(VarType::R8), storage_(value) {}
    Variant(bool value) : type_(VarType::Bool), storage_(std::int64_t{value ? VARIANT_TRUE : VARIANT_FALSE}) {}
    Variant(std::u16string value) : type_(VarType::BStr), storage_(std::move(value)) {}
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

    Variant(const Variant& other);
    Variant(Variant&& other) noexcept;
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;
    ~Variant();

    VarType type() const { return type_; }
    bool isEmpty() const { return type_ == VarType::Empty; }
    bool isNull() const { return type_ == VarType::Null; }
    bool isMissing() const { return type_ == VarType::Error && error() == DISP_E_PARAMNOTFOUND; }
    bool isArray() const { return type_ == (VarType::Array | VarType::Variant); }
    bool isByRef() const { return type_ == (VarType::ByRef | VarType::Variant); }
    bool isObject() const { return type_ == VarType::Dispatch || type_ == VarType::Unknown; }

    // Accessors for the kind the value holds; asking for another kind is a
    // programming error and gives the kind's zero value.
    std::int16_t i2() const;
    std::int32_t i4() const;
    float r4() const;
    double r8() const;
    std::int64_t currency() const;
    double date() const;
    VariantBool boolean() const;
    const std::u16string& string() const;
    IDispatch* dispatch() const;
    IUnknown* unknown() const;
    HRESULT error() const;
    const SafeArray& array() const;
    SafeArray& array();
    Variant* reference() const;

    // The value itself, or the one a by-reference value points at.
    const Variant& dereferenced() const;
    Variant& dereferenced();

    void clear();

    friend bool operator==(const Variant& left, const Variant& right);

private:
    using Storage = std::variant<std::monostate, std::int64_t, double, std::u16string, ComPtr<IUnknown>,
                                 std::unique_ptr<SafeArray>, Variant*>;
    Variant(VarType type, Storage storage);

    VarType type_ = VarType::Empty;
    Storage storage_;
};

// The name of a kind as error messages write it: "Error", "String", "Dispatch", ...
const char* typeName(VarType type);

struct ArrayBound {
    std::int32_t lowerBound = 0;
    std::uint32_t count = 0;
    friend bool operator==(const ArrayBound&, const ArrayBound&) = default;
};

// An n-dimensional array of values, each dimension with its own lower bound.
// Elements are stored with the first index varying fastest.
class SafeArray {
public:
    SafeArray() = default;
    explicit SafeArray(std::vector<ArrayBound> bounds);
    // An array with its elements already made (first index fastest); their
    // count must be the product of the bounds' counts.
    SafeArray(std::vector<ArrayBound> bounds, std::vector<Variant> elements);

    std::size_t dimensions() const { return bounds_.size(); }
    const std::vector<ArrayBound>& bounds() const { return bounds_; }
    std::int32_t lowerBound(std::size_t dimension) const { return bounds_.at(dimension).lowerBound; }
    std::int32_t upperBound(std::size_t dimension) const {
        return bounds_.at(dimension).lowerBound + static_cast<std::int32_t>(bounds_.at(dimension).count) - 1;
    }

    // The element at the given indices, one per dimension; null when any
    // index lies outside its bounds or the count of indices is wrong.
    Variant* element(std::span<const std::int32_t> indices);
    const Variant* element(std::span<const std::int32_t> indices) const;
    Variant* element(std::initializer_list<std::int32_t> indices) {
        return element(std::span<const std::int32_t>(indices.begin(), indices.size()));
    }
    const Variant* element(std::initializer_list<std::int32_t> indices) const {
        return element(std::span<const std::int32_t>(indices.begin(), indices.size()));
    }

    std::vector<Variant>& elements() { return elements_; }
    const std::vector<Variant>& elements() const { return elements_; }

    friend bool operator==(const SafeArray&, const SafeArray&);

private:
    std::vector<ArrayBound> bounds_;
    std::vector<Variant> elements_;
};

// Coerces `in` to kind `to` as automation coerces (invariant form for
// texts): S_OK, DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW.
HRESULT changeType(const Variant& in, VarType to, Variant& out);

} // namespace com
