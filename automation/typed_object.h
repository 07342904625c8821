#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/member_table.h"
#include "platform/com/variant.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace automation {

using com::memberId;

// A by-reference argument: an optional Variant parameter takes the caller's
// own automation value.
inline com::Variant byRef(com::Variant& value) {
    return com::Variant::byRef(&value);
}

// One server object reached through its dispatch interface, as the typed
// interfaces reach it: each member of the classes built on it is one call by
// member id whose status is checked; a failure raises automation::Error with
// the server's description.
class TypedObject {
public:
    TypedObject() = default;
    explicit TypedObject(com::ComPtr<com::IDispatch> dispatch) : dispatch_(std::move(dispatch)) {}

    const com::ComPtr<com::IDispatch>& dispatch() const { return dispatch_; }
    // An automation value that holds the object.
    com::Variant variant() const { return com::Variant(dispatch_); }

protected:
    // Arguments in declared order; `locale` goes as Invoke's locale.
    com::Variant invoke(com::DispId member, std::uint16_t flags,
                        std::initializer_list<com::Variant> arguments, com::Lcid locale = 0) const;
    com::Variant get(com::DispId member, std::initializer_list<com::Variant> arguments = {}) const;
    com::Variant method(com::DispId member, std::initializer_list<com::Variant> arguments = {}) const;
    void put(com::DispId member, const com::Variant& value) const;

    // The object a call returned, or the failure "Type mismatch" when it
    // returned something else.
    static com::ComPtr<com::IDispatch> objectOf(const com::Variant& result);
    static std::int32_t integerOf(const com::Variant& result);
    static float singleOf(const com::Variant& result);
    static bool booleanOf(const com::Variant& result);
    static std::u16string textOf(const com::Variant& result);

private:
    com::IDispatch& target() const;

    com::ComPtr<com::IDispatch> dispatch_;
};

} // namespace automation
