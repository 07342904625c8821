/*
 * Carries out calls on a dispatch interface and converts what comes back. get, method and put pass
 * through target, which refuses a null interface, and the conversion functions then turn the raw
 * variant into an object, number, bool or string. Failures found here are raised as errors, so
 * callers need not test a status.
 */
#include "word/object.h"

#include "automation/error.h"
#include "automation/typed_call.h"

namespace word {

com::IDispatch& Object::target() const {
    if (!dispatch_)
        automation::raiseFailure(com::E_POINTER, {});
    return *dispatch_;
}

com::Variant Object::get(com::DispId member, std::initializer_list<com::Variant> arguments) const {
    return automation::typedGet(target(), member, arguments);
}

com::Variant Object::method(com::DispId member, std::initializer_list<com::Variant> arguments) const {
    return automation::typedMethod(target(), member, arguments);
}

void Object::put(com::DispId member, const com::Variant& value) const {
    automation::typedPut(target(), member, value);
}

namespace {
// Follows a reference before converting, so a result passed by reference works like a plain one. A
// value that cannot take the wanted type raises the status of the conversion.
com::Variant converted(const com::Variant& result, com::VarType to) {
    com::Variant out;
    com::HRESULT status = com::changeType(result.dereferenced(), to, out);
    if (com::failed(status))
        automation::raiseFailure(status, {});
    return out;
}
} // namespace

com::ComPtr<com::IDispatch> Object::objectOf(const com::Variant& result) {
    const com::Variant& value = result.dereferenced();
    // A null dispatch pointer is let through here; an Object holding it fails in target() at its
    // first call.
    if (value.type() == com::VarType::Dispatch)
        return com::ComPtr<com::IDispatch>(value.dispatch());
    // An object returned as IUnknown is still usable if it answers for IDispatch. If not, it ends
    // in the type mismatch below, as do values that are not objects.
    if (value.type() == com::VarType::Unknown && value.unknown())
        if (auto dispatch = com::ComPtr<com::IUnknown>(value.unknown()).query<com::IDispatch>())
            return dispatch;
    automation::raiseFailure(com::DISP_E_TYPEMISMATCH, {});
}

std::int32_t Object::integerOf(const com::Variant& result) {
    return converted(result, com::VarType::I4).i4();
}

float Object::singleOf(const com::Variant& result) {
    return converted(result, com::VarType::R4).r4();
}

bool Object::booleanOf(const com::Variant& result) {
    // Compared with false because a COM true is -1, not 1.
    return converted(result, com::VarType::Bool).boolean() != com::VARIANT_FALSE;
}

std::u16string Object::textOf(const com::Variant& result) {
    return converted(result, com::VarType::BStr).string();
}

} // namespace word
