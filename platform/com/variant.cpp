/*
 * Holds the parts of Variant that deal with payloads kept outside its word: texts, objects and
 * arrays. The inline copy constructor and destructor call copyResource() and releaseResource()
 * only for kinds that holdsResource() names, and both treat whatever is not a text or object as an
 * array. A new held kind must therefore be added in all three places.
 */
#include "platform/com/variant.h"

#include "platform/com/dispatch.h"

namespace com {

// An empty text is stored as null and needs no node.
Variant::Variant(std::u16string value)
    : type_(VarType::BStr), text_(value.empty() ? nullptr : SharedText(std::move(value)).detach()) {}

// The caller's reference moves in without another AddRef. The pointer is stored as IUnknown
// because dispatch() casts back from that type.
Variant::Variant(ComPtr<IDispatch> object)
    : type_(VarType::Dispatch), object_(static_cast<IUnknown*>(object.detach())) {}

// type_ is declared before the payload and so is set first, reading the element kind before the
// array is moved from.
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
    // Until the copy succeeds the word still points at the other value's payload, so the kind
    // stays Empty and this value does not claim it.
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

// Leaves the kind and word unchanged, so the value must not be used or released again afterwards.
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
    // The retained reference is the one adopt() takes over; this value keeps its own.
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
    // Any other payload is released and replaced by an empty array, so array_ is valid on return.
    if (!holdsArray())
        *this = Variant(SafeArray());
    return *array_;
}

bool operator==(const Variant& left, const Variant& right) {
    // Kinds are not converted: an I4 of 1 differs from an R8 of 1.0.
    if (left.type_ != right.type_)
        return false;
    switch (left.type_) {
    case VarType::Empty:
    case VarType::Null:
        return true;
    case VarType::R4:
    case VarType::R8:
    case VarType::Date:
        // Compared as doubles, so a NaN differs even from itself.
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
    // Two references are equal when they share a target, not when their targets hold equal values.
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
    // Tested on the bit, so arrays of any element kind read "Array", even with the ByRef bit set
    // as well.
    if ((static_cast<std::uint16_t>(type) & static_cast<std::uint16_t>(VarType::Array)) != 0)
        return "Array";
    if ((static_cast<std::uint16_t>(type) & static_cast<std::uint16_t>(VarType::ByRef)) != 0)
        return "Reference";
    return "Unknown";
}

} // namespace com
