#include "platform/com/variant.h"

#include "platform/com/dispatch.h"
#include "platform/com/number_text.h"
#include "platform/com/text.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace com {

Variant::Variant(std::u16string value)
    : type_(VarType::BStr), text_(value.empty() ? nullptr : SharedText(std::move(value)).detach()) {}

Variant::Variant(ComPtr<IDispatch> object)
    : type_(VarType::Dispatch), object_(static_cast<IUnknown*>(object.detach())) {}

Variant::Variant(SafeArray array)
    : type_(VarType::Array | array.elementType()), array_(new SafeArray(std::move(array))) {}

Variant Variant::null() {
    return Variant(VarType::Null, std::int64_t{0});
}
Variant Variant::fromI2(std::int16_t number) {
    return Variant(VarType::I2, std::int64_t{number});
}
Variant Variant::fromCurrency(std::int64_t tenThousandths) {
    return Variant(VarType::Currency, tenThousandths);
}
Variant Variant::fromDate(double serial) {
    return Variant(VarType::Date, serial);
}
Variant Variant::fromError(HRESULT code) {
    return Variant(VarType::Error, std::int64_t{code});
}
Variant Variant::fromUnknown(ComPtr<IUnknown> object) {
    Variant value;
    value.type_ = VarType::Unknown;
    value.object_ = object.detach();
    return value;
}
Variant Variant::byRef(Variant* target) {
    Variant value;
    value.type_ = VarType::ByRef | VarType::Variant;
    value.target_ = target;
    return value;
}

// Called on a value whose word was copied bit for bit from another: makes
// the payload its own. On failure the value is left empty.
void Variant::copyResource() {
    const VarType type = std::exchange(type_, VarType::Empty);
    switch (type) {
    case VarType::BStr:
        SharedText::retain(text_);
        break;
    case VarType::Dispatch:
    case VarType::Unknown:
        if (object_)
            object_->AddRef();
        break;
    default:
        array_ = new SafeArray(*array_);
        break;
    }
    type_ = type;
}

void Variant::releaseResource() noexcept {
    switch (type_) {
    case VarType::BStr:
        SharedText::release(text_);
        break;
    case VarType::Dispatch:
    case VarType::Unknown:
        if (object_)
            object_->Release();
        break;
    default:
        delete array_;
        break;
    }
}

SharedText Variant::sharedText() const {
    if (type_ != VarType::BStr)
        return {};
    SharedText::retain(text_);
    return SharedText::adopt(text_);
}
IDispatch* Variant::dispatch() const {
    return type_ == VarType::Dispatch ? static_cast<IDispatch*>(object_) : nullptr;
}
const SafeArray& Variant::array() const {
    static const SafeArray none;
    return holdsArray() ? *array_ : none;
}
SafeArray& Variant::array() {
    if (!holdsArray())
        *this = Variant(SafeArray());
    return *array_;
}

bool operator==(const Variant& left, const Variant& right) {
    if (left.type_ != right.type_)
        return false;
    switch (left.type_) {
    case VarType::Empty:
    case VarType::Null:
        return true;
    case VarType::R4:
    case VarType::R8:
    case VarType::Date:
        return left.real_ == right.real_;
    case VarType::BStr:
        return left.string() == right.string();
    case VarType::Dispatch:
    case VarType::Unknown:
        return left.object_ == right.object_;
    default:
        break;
    }
    if (left.holdsArray())
        return *left.array_ == *right.array_;
    if (left.isByRef())
        return left.target_ == right.target_;
    return left.integer_ == right.integer_;
}

const char* typeName(VarType type) {
    switch (type) {
    case VarType::Empty:
        return "Empty";
    case VarType::Null:
        return "Null";
    case VarType::I2:
        return "Smallint";
    case VarType::I4:
        return "Integer";
    case VarType::R4:
        return "Single";
    case VarType::R8:
        return "Double";
    case VarType::Currency:
        return "Currency";
    case VarType::Date:
        return "Date";
    case VarType::BStr:
        return "String";
    case VarType::Dispatch:
        return "Dispatch";
    case VarType::Error:
        return "Error";
    case VarType::Bool:
        return "Boolean";
    case VarType::Variant:
        return "Variant";
    case VarType::Unknown:
        return "Unknown";
    default:
        break;
    }
    if ((static_cast<std::uint16_t>(type) & static_cast<std::uint16_t>(VarType::Array)) != 0)
        return "Array";
    if ((static_cast<std::uint16_t>(type) & static_cast<std::uint16_t>(VarType::ByRef)) != 0)
        return "Reference";
    return "Unknown";
}

namespace {
// How many elements an array of these bounds holds.
std::size_t elementCount(const std::vector<ArrayBound>& bounds) {
    std::size_t total = bounds.empty() ? 0 : 1;
    for (const auto& bound : bounds)
        total *= bound.count;
    return total;
}
} // namespace

SafeArray::SafeArray(std::vector<ArrayBound> bounds) : SafeArray(std::move(bounds), {}) {}

SafeArray::SafeArray(std::vector<ArrayBound> bounds, std::vector<Variant> elements)
    : bounds_(std::move(bounds)), elements_(std::move(elements)) {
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

SafeArray::SafeArray(const SafeArray& other)
    : bounds_(other.bounds_), elementType_(other.elementType_), elements_(other.elements_),
      numbers_(other.numbers_),
      packed_(other.packed_ ? std::make_unique<PackedValues>(*other.packed_) : nullptr) {}

SafeArray& SafeArray::operator=(const SafeArray& other) {
    if (this != &other)
        *this = SafeArray(other);
    return *this;
}

Variant PackedValues::valueAt(std::size_t i) const {
    const std::uint64_t word = words.at(i);
    switch (kinds.empty() ? static_cast<std::uint8_t>(VarType::R8) : kinds.at(i)) {
    case static_cast<std::uint8_t>(VarType::R8):
        return Variant(std::bit_cast<double>(word));
    case static_cast<std::uint8_t>(VarType::BStr):
        return Variant(texts.at(word));
    case static_cast<std::uint8_t>(VarType::Bool):
        return Variant(word != 0);
    case static_cast<std::uint8_t>(VarType::Error):
        return Variant::fromError(static_cast<HRESULT>(static_cast<std::uint32_t>(word)));
    default:
        return Variant();
    }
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
    packed_.reset();
}

std::optional<std::size_t> SafeArray::offsetOf(std::span<const std::int32_t> indices) const {
    if (indices.size() != bounds_.size() || bounds_.empty())
        return std::nullopt;
    std::size_t offset = 0;
    std::size_t stride = 1;
    for (std::size_t d = 0; d < bounds_.size(); ++d) {
        std::int64_t index = std::int64_t{indices[d]} - bounds_[d].lowerBound;
        if (index < 0 || index >= std::int64_t{bounds_[d].count})
            return std::nullopt;
        offset += static_cast<std::size_t>(index) * stride;
        stride *= bounds_[d].count;
    }
    return offset;
}

Variant SafeArray::valueAt(std::size_t offset) const {
    if (packed_)
        return packed_->valueAt(offset);
    return elementType_ == VarType::R8 ? Variant(numbers_.at(offset)) : elements_.at(offset);
}

const Variant* SafeArray::element(std::span<const std::int32_t> indices) const {
    if (elementType_ != VarType::Variant)
        return nullptr;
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
    if (!left.packed_ && !right.packed_)
        return left.elements_ == right.elements_ && left.numbers_ == right.numbers_;
    // Either holds its values packed: compared value by value.
    for (std::size_t i = 0; i < left.count(); ++i)
        if (!(left.valueAt(i) == right.valueAt(i)))
            return false;
    return true;
}

namespace {

// A number that the value stands for, if it stands for one.
HRESULT toDouble(const Variant& value, double& out) {
    switch (value.type()) {
    case VarType::Empty:
        out = 0;
        return S_OK;
    case VarType::I2:
        out = value.i2();
        return S_OK;
    case VarType::I4:
        out = value.i4();
        return S_OK;
    case VarType::R4:
        out = value.r4();
        return S_OK;
    case VarType::R8:
        out = value.r8();
        return S_OK;
    case VarType::Date:
        out = value.date();
        return S_OK;
    case VarType::Currency:
        out = static_cast<double>(value.currency()) / 10000.0;
        return S_OK;
    case VarType::Bool:
        out = value.boolean() ? -1 : 0;
        return S_OK;
    case VarType::BStr: {
        std::string text = utf8(value.string());
        std::size_t begin = text.find_first_not_of(" \t");
        std::size_t end = text.find_last_not_of(" \t");
        if (begin == std::string::npos)
            return DISP_E_TYPEMISMATCH;
        std::string_view trimmed(text.data() + begin, end - begin + 1);
        if (!trimmed.empty() && trimmed.front() == '+')
            trimmed.remove_prefix(1);
        auto [last, status] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), out);
        if (status == std::errc::result_out_of_range)
            return DISP_E_OVERFLOW;
        if (status != std::errc() || last != trimmed.data() + trimmed.size()) {
            if (equalsIgnoringCase(value.string(), std::string_view("True"))) {
                out = -1;
                return S_OK;
            }
            if (equalsIgnoringCase(value.string(), std::string_view("False"))) {
                out = 0;
                return S_OK;
            }
            return DISP_E_TYPEMISMATCH;
        }
        return S_OK;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// Automation rounds half to even when it turns a number into an integer.
HRESULT toInteger(double number, double minimum, double maximum, std::int64_t& out) {
    if (std::isnan(number))
        return DISP_E_OVERFLOW;
    double rounded = std::nearbyint(number);
    if (rounded < minimum || rounded > maximum)
        return DISP_E_OVERFLOW;
    out = static_cast<std::int64_t>(rounded);
    return S_OK;
}

} // namespace

HRESULT changeType(const Variant& source, VarType to, Variant& out) {
    const Variant& in = source.dereferenced();
    if (in.type() == to) {
        out = in;
        return S_OK;
    }
    if (to == VarType::Variant) {
        out = in;
        return S_OK;
    }
    if (in.isNull() && to != VarType::BStr)
        return DISP_E_TYPEMISMATCH;
    if (in.holdsArray() || in.type() == VarType::Error || in.isNull())
        return DISP_E_TYPEMISMATCH;
    if (in.isObject()) {
        if (to == VarType::Unknown) {
            out = Variant::fromUnknown(ComPtr<IUnknown>(in.unknown()));
            return S_OK;
        }
        if (to == VarType::Dispatch) {
            auto dispatch = ComPtr<IUnknown>(in.unknown()).query<IDispatch>();
            if (!dispatch)
                return E_NOINTERFACE;
            out = Variant(std::move(dispatch));
            return S_OK;
        }
        return DISP_E_TYPEMISMATCH;
    }

    if (to == VarType::BStr) {
        switch (in.type()) {
        case VarType::Empty:
            out = Variant(std::u16string());
            return S_OK;
        case VarType::Bool:
            out = Variant(std::u16string(in.boolean() ? u"True" : u"False"));
            return S_OK;
        case VarType::R4:
            out = Variant(utf16(formatGeneral(in.r4(), 7, '.')));
            return S_OK;
        default:
            break;
        }
        double number = 0;
        if (HRESULT hr = toDouble(in, number); failed(hr))
            return hr;
        out = Variant(utf16(formatGeneral(number, 15, '.')));
        return S_OK;
    }

    double number = 0;
    if (HRESULT hr = toDouble(in, number); failed(hr))
        return hr;
    std::int64_t integer = 0;
    switch (to) {
    case VarType::Empty:
        out.clear();
        return S_OK;
    case VarType::I2:
        if (HRESULT hr = toInteger(number, -32768, 32767, integer); failed(hr))
            return hr;
        out = Variant::fromI2(static_cast<std::int16_t>(integer));
        return S_OK;
    case VarType::I4:
        if (HRESULT hr = toInteger(number, -2147483648.0, 2147483647.0, integer); failed(hr))
            return hr;
        out = Variant(static_cast<std::int32_t>(integer));
        return S_OK;
    case VarType::R4:
        if (std::isfinite(number) && std::fabs(number) > std::numeric_limits<float>::max())
            return DISP_E_OVERFLOW;
        out = Variant(static_cast<float>(number));
        return S_OK;
    case VarType::R8:
        out = Variant(number);
        return S_OK;
    case VarType::Date:
        out = Variant::fromDate(number);
        return S_OK;
    case VarType::Currency: {
        double scaled = number * 10000.0;
        if (HRESULT hr = toInteger(scaled, -9.2233720368547758e18, 9.2233720368547748e18, integer);
            failed(hr))
            return hr;
        out = Variant::fromCurrency(integer);
        return S_OK;
    }
    case VarType::Bool:
        out = Variant(number != 0);
        return S_OK;
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

} // namespace com
