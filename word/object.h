#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/member_table.h"
#include "platform/com/variant.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace word {

// The id of a member in an interface's table; a name the table lacks stops
// the build.
consteval com::DispId memberId(const com::InterfaceInfo& info, std::string_view name) {
    com::DispId id = info.idOf(name);
    if (id == com::DISPID_UNKNOWN)
        throw "the interface has no member of that name";
    return id;
}

// One Word object reached through its dispatch interface. Each member of
// the classes built on it is one typed call by member id whose status is
// checked: a failure raises automation::Error with Word's description.
class Object {
public:
    Object() = default;
    explicit Object(com::ComPtr<com::IDispatch> dispatch) : dispatch_(std::move(dispatch)) {}

    const com::ComPtr<com::IDispatch>& dispatch() const { return dispatch_; }
    // An automation value that holds the object.
    com::Variant variant() const { return com::Variant(dispatch_); }

protected:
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

// A by-reference argument: Word's optional Variant parameters take the
// caller's own automation value.
inline com::Variant byRef(com::Variant& value) {
    return com::Variant::byRef(&value);
}

} // namespace word
