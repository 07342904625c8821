/*
 * Gives the typed classes their checked calls and turns the results into C++ values. Each call
 * goes through target, which refuses an empty object, and then to the matching function for calls
 * by member id. The static functions take the returned Variant and either convert it or raise an
 * error.
 */
#include "automation/typed_object.h"

#include "automation/error.h"
#include "automation/typed_call.h"
#include "platform/com/coercion.h"

namespace automation {

// A default-constructed object holds no interface; using it raises E_POINTER here instead of
// dereferencing null.
com::IDispatch& TypedObject::target() const {
    if (!dispatch_)
        raiseFailure(com::E_POINTER, {});
    return *dispatch_;
}

com::Variant TypedObject::invoke(com::DispId member, std::uint16_t flags,
                                 std::initializer_list<com::Variant> arguments, com::Lcid locale) const {
    return typedInvoke(target(), member, flags, std::span(arguments.begin(), arguments.size()), locale);
}

com::Variant TypedObject::get(com::DispId member, std::initializer_list<com::Variant> arguments) const {
    return typedGet(target(), member, arguments);
}

com::Variant TypedObject::method(com::DispId member, std::initializer_list<com::Variant> arguments) const {
    return typedMethod(target(), member, arguments);
}

void TypedObject::put(com::DispId member, const com::Variant& value) const {
    typedPut(target(), member, value);
}

namespace {
com::Variant converted(const com::Variant& result, com::VarType to) {
    com::Variant out;
    // A by-reference result is followed to its value first, and the result itself is left
    // unchanged.
    com::HRESULT status = com::changeType(result.dereferenced(), to, out);
    if (com::failed(status))
        raiseFailure(status, {});
    return out;
}
} // namespace

com::ComPtr<com::IDispatch> TypedObject::objectOf(const com::Variant& result) {
    const com::Variant& value = result.dereferenced();
    // A null dispatch pointer is passed on as an empty pointer, not treated as a failure; an
    // object built from it fails at its first call, in target. A null IUnknown, by contrast, is a
    // type mismatch.
    if (value.type() == com::VarType::Dispatch)
        return com::ComPtr<com::IDispatch>(value.dispatch());
    if (value.type() == com::VarType::Unknown && value.unknown())
        if (auto dispatch = com::ComPtr<com::IUnknown>(value.unknown()).query<com::IDispatch>())
            return dispatch;
    raiseFailure(com::DISP_E_TYPEMISMATCH, {});
}

std::int32_t TypedObject::integerOf(const com::Variant& result) {
    return converted(result, com::VarType::I4).i4();
}

float TypedObject::singleOf(const com::Variant& result) {
    return converted(result, com::VarType::R4).r4();
}

bool TypedObject::booleanOf(const com::Variant& result) {
    // Automation's true is -1, not 1, so the test is against false.
    return converted(result, com::VarType::Bool).boolean() != com::VARIANT_FALSE;
}

std::u16string TypedObject::textOf(const com::Variant& result) {
    return converted(result, com::VarType::BStr).string();
}

} // namespace automation
