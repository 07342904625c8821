/*
 * Stores an array's elements in one of three forms: values, plain doubles or packed words. The
 * bounds fix how many elements the factories and constructors store, and turn indices into one
 * offset that serves every form. Reading by offset picks the form in use, while asking for a
 * stored element turns packed words into values, a one-way step.
 */
#include "platform/com/safe_array.h"

#include <bit>
#include <cstring>

namespace com {

namespace {
// How many elements an array of these bounds holds.
std::size_t elementCount(const std::vector<ArrayBound>& bounds) {
    // No bounds means no elements, not the 1 of an empty product; counts 3 and 4 give 12, and a
    // zero count gives 0.
    std::size_t total = bounds.empty() ? 0 : 1;
    for (const auto& bound : bounds)
        total *= bound.count;
    return total;
}
} // namespace

SafeArray::SafeArray(std::vector<ArrayBound> bounds) : SafeArray(std::move(bounds), {}) {}

SafeArray::SafeArray(std::vector<ArrayBound> bounds, std::vector<Variant> elements)
    : bounds_(std::move(bounds)), elements_(std::move(elements)) {
    // A short list is filled up with default values and a long one is cut.
    elements_.resize(elementCount(bounds_));
}

SafeArray SafeArray::ofDoubles(std::vector<ArrayBound> bounds, std::vector<double> numbers) {
    SafeArray array;
    array.bounds_ = std::move(bounds);
    array.elementType_ = VarType::R8;
    array.numbers_ = std::move(numbers);
    array.numbers_.resize(elementCount(array.bounds_));
    return array;
}

SafeArray SafeArray::ofPackedValues(std::vector<ArrayBound> bounds, PackedValues values) {
    SafeArray array;
    array.bounds_ = std::move(bounds);
    const std::size_t count = elementCount(array.bounds_);
    values.words.resize(count);
    // Empty kinds mean that every word is a double, so they must stay empty; otherwise added
    // elements are marked Empty.
    if (!values.kinds.empty())
        values.kinds.resize(count, static_cast<std::uint8_t>(VarType::Empty));
    array.packed_ = std::make_unique<PackedValues>(std::move(values));
    return array;
}

SafeArray SafeArray::ofNumberValues(std::vector<ArrayBound> bounds, const std::vector<double>& numbers) {
    PackedValues values;
    values.words.resize(numbers.size());
    if (!numbers.empty())
        std::memcpy(values.words.data(), numbers.data(), numbers.size() * sizeof(double));
    return ofPackedValues(std::move(bounds), std::move(values));
}

// Written out because a unique_ptr cannot be copied; the packed values are duplicated, so
// unpacking one array leaves the other packed.
SafeArray::SafeArray(const SafeArray& other)
    : bounds_(other.bounds_), elementType_(other.elementType_), elements_(other.elements_),
      numbers_(other.numbers_),
      packed_(other.packed_ ? std::make_unique<PackedValues>(*other.packed_) : nullptr) {}

SafeArray& SafeArray::operator=(const SafeArray& other) {
    // The copy is complete before it is moved in, so a failed allocation leaves this array as it
    // was.
    if (this != &other)
        *this = SafeArray(other);
    return *this;
}

void SafeArray::makeValues() const {
    const PackedValues& values = *packed_;
    elements_.clear();
    elements_.reserve(values.words.size());
    if (values.kinds.empty()) {
        for (std::uint64_t word : values.words)
            elements_.emplace_back(std::bit_cast<double>(word));
    } else {
        for (std::size_t i = 0; i < values.words.size(); ++i)
            elements_.push_back(values.valueAt(i));
    }
    // Dropped last, as `values` refers to it; from here on reads go to elements_.
    packed_.reset();
}

std::optional<std::size_t> SafeArray::offsetOf(std::span<const std::int32_t> indices) const {
    if (indices.size() != bounds_.size() || bounds_.empty())
        return std::nullopt;
    std::size_t offset = 0;
    std::size_t stride = 1;
    for (std::size_t d = 0; d < bounds_.size(); ++d) {
        // Taken in 64 bits, since 2147483647 minus a lower bound of -1 would overflow 32.
        std::int64_t index = std::int64_t{indices[d]} - bounds_[d].lowerBound;
        if (index < 0 || index >= std::int64_t{bounds_[d].count})
            return std::nullopt;
        // With counts 3 and 4 and lower bounds of 1, indices (2, 3) give 1 * 1 + 2 * 3 = 7.
        offset += static_cast<std::size_t>(index) * stride;
        stride *= bounds_[d].count;
    }
    return offset;
}

Variant SafeArray::valueAt(std::size_t offset) const {
    // Must be tested first: a packed array also has element type Variant, but its elements_ are
    // not made yet.
    if (packed_)
        return packed_->valueAt(offset);
    return elementType_ == VarType::R8 ? Variant(numbers_.at(offset)) : elements_.at(offset);
}

std::optional<Variant> SafeArray::elementValue(std::span<const std::int32_t> indices) const {
    std::optional<std::size_t> offset = offsetOf(indices);
    if (!offset)
        return std::nullopt;
    return valueAt(*offset);
}

const Variant* SafeArray::element(std::span<const std::int32_t> indices) const {
    if (elementType_ != VarType::Variant)
        return nullptr;
    // Happens before the indices are checked, so even a miss leaves the array unpacked.
    unpack();
    std::optional<std::size_t> offset = offsetOf(indices);
    return offset ? &elements_[*offset] : nullptr;
}

Variant* SafeArray::element(std::span<const std::int32_t> indices) {
    return const_cast<Variant*>(static_cast<const SafeArray*>(this)->element(indices));
}

bool operator==(const SafeArray& left, const SafeArray& right) {
    if (left.elementType_ != right.elementType_ || left.bounds_ != right.bounds_)
        return false;
    // With neither packed, the stored vectors can be compared directly.
    if (!left.packed_ && !right.packed_)
        return left.elements_ == right.elements_ && left.numbers_ == right.numbers_;
    // Either holds its values packed: compared value by value.
    for (std::size_t i = 0; i < left.count(); ++i)
        if (!(left.valueAt(i) == right.valueAt(i)))
            return false;
    return true;
}

} // namespace com
