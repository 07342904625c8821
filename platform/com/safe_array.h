#pragma once

#include "platform/com/packed_values.h"
#include "platform/com/variant.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace com {

struct ArrayBound {
    std::int32_t lowerBound = 0;
    std::uint32_t count = 0;
    friend bool operator==(const ArrayBound&, const ArrayBound&) = default;
};

// An n-dimensional array, each dimension with its own lower bound, of
// values (the usual kind) or of plain doubles (numbers held packed, eight
// bytes each, as a server hands out a matrix of numbers). Elements are
// stored with the first index varying fastest.
//
// An array of values may be held packed as well (see PackedValues), until
// every element is asked for as a value or an element is asked for to be
// written: then the values are made, once. It is still an array of values
// to everyone using it; reading its elements one by one (valueAt,
// elementValue) makes none but the one read. Like the values it holds, an
// array is used by one thread at a time.
class SafeArray {
public:
    SafeArray() = default;
    explicit SafeArray(std::vector<ArrayBound> bounds);
    // An array with its elements already made (first index fastest); their
    // count must be the product of the bounds' counts.
    SafeArray(std::vector<ArrayBound> bounds, std::vector<Variant> elements);
    // An array of doubles, likewise.
    static SafeArray ofDoubles(std::vector<ArrayBound> bounds, std::vector<double> numbers);
    // An array of values held packed, likewise; the kinds must be of
    // PackedValues' and the words fit them.
    static SafeArray ofPackedValues(std::vector<ArrayBound> bounds, PackedValues values);
    // An array of values that are all doubles, held packed.
    static SafeArray ofNumberValues(std::vector<ArrayBound> bounds, const std::vector<double>& numbers);

    // Variant, or R8 for an array of doubles.
    VarType elementType() const { return elementType_; }
    std::size_t dimensions() const { return bounds_.size(); }
    const std::vector<ArrayBound>& bounds() const { return bounds_; }
    std::int32_t lowerBound(std::size_t dimension) const { return bounds_.at(dimension).lowerBound; }
    std::int32_t upperBound(std::size_t dimension) const {
        return bounds_.at(dimension).lowerBound + static_cast<std::int32_t>(bounds_.at(dimension).count) - 1;
    }
    // How many elements there are, of either kind.
    std::size_t count() const {
        return packed_                       ? packed_->words.size()
               : elementType_ == VarType::R8 ? numbers_.size()
                                             : elements_.size();
    }

    // Where the element at the given indices, one per dimension, is stored;
    // nullopt when any index lies outside its bounds or the count of
    // indices is wrong.
    std::optional<std::size_t> offsetOf(std::span<const std::int32_t> indices) const;
    // The element stored at `offset` as a value, of either kind of array.
    Variant valueAt(std::size_t offset) const;
    // The element at the given indices as a value, of either kind of
    // array; nullopt when offsetOf finds none.
    std::optional<Variant> elementValue(std::span<const std::int32_t> indices) const;
    std::optional<Variant> elementValue(std::initializer_list<std::int32_t> indices) const {
        return elementValue(std::span<const std::int32_t>(indices.begin(), indices.size()));
    }

    // The element of an array of values at the given indices, as it is
    // stored; null when offsetOf finds none or the array holds doubles. An
    // array held packed makes its values first: to read an element, ask
    // for its value instead.
    Variant* element(std::span<const std::int32_t> indices);
    const Variant* element(std::span<const std::int32_t> indices) const;
    Variant* element(std::initializer_list<std::int32_t> indices) {
        return element(std::span<const std::int32_t>(indices.begin(), indices.size()));
    }
    const Variant* element(std::initializer_list<std::int32_t> indices) const {
        return element(std::span<const std::int32_t>(indices.begin(), indices.size()));
    }

    // The elements of an array of values (empty for one of doubles), and
    // the numbers of an array of doubles (empty for one of values).
    std::vector<Variant>& elements() {
        unpack();
        return elements_;
    }
    const std::vector<Variant>& elements() const {
        unpack();
        return elements_;
    }
    std::vector<double>& doubles() { return numbers_; }
    const std::vector<double>& doubles() const { return numbers_; }
    // The values of an array of values still held packed; null for any
    // other array.
    const PackedValues* packedValues() const { return packed_.get(); }

    SafeArray(const SafeArray& other);
    SafeArray& operator=(const SafeArray& other);
    SafeArray(SafeArray&&) noexcept = default;
    SafeArray& operator=(SafeArray&&) noexcept = default;
    ~SafeArray() = default;

    friend bool operator==(const SafeArray&, const SafeArray&);

private:
    // Makes the values of an array of values held packed.
    void unpack() const {
        if (packed_)
            makeValues();
    }
    void makeValues() const;

    std::vector<ArrayBound> bounds_;
    VarType elementType_ = VarType::Variant;
    // Made from packed_ when first asked for, hence mutable.
    mutable std::vector<Variant> elements_;
    std::vector<double> numbers_;
    mutable std::unique_ptr<PackedValues> packed_;
};

} // namespace com
