#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace automation {

// One argument of a call by name: a 32-bit integer, a Boolean, a text
// (UTF-8, sent as a new wide string) or a copy of an automation value;
// positional, or named when `name` is set.
struct Argument {
    Argument(std::int32_t integer) : value(integer) {}
    Argument(bool boolean) : value(boolean) {}
    Argument(const char* text);
    Argument(std::string_view text);
    Argument(const std::string& text) : Argument(std::string_view(text)) {}
    Argument(const com::Variant& automationValue) : value(automationValue) {}
    Argument(com::ComPtr<com::IDispatch> object) : value(std::move(object)) {}

    std::string name;
    com::Variant value;
};

// A named argument: `call(tables, "Add", {named("Range", range), named("NumRows", 5)})`.
Argument named(std::string_view name, Argument value);

// How a call by name is made.
enum class CallKind {
    // A method; made as method or property get when it has no arguments and
    // its result is asked for.
    Call,
    // Method or property get, whatever the arguments.
    MethodOrGet,
    // A property get, with index arguments or none.
    Get,
    // A property put: the last argument is the value, the ones before it are
    // index arguments; made as a put by reference when the value is an
    // object.
    Put,
};

// The at most 64 arguments of one call.
inline constexpr std::size_t maximumArguments = 64;

// A call on the object that `object` holds, by member name: one name lookup
// (the member and the named arguments' names, these last-first) with the
// user's default locale, then the call with locale 0 and the arguments
// laid out last-first. When `result` is given it is cleared just before the
// call and then receives the result. Failures raise automation::Error.
void invoke(const com::Variant& object, std::string_view member, CallKind kind,
            std::span<const Argument> arguments, com::Variant* result);

// The forms the scenarios write, each one call:
// a method whose result is not asked for,
void call(const com::Variant& object, std::string_view member,
          std::initializer_list<Argument> arguments = {});
// a method whose result is asked for,
com::Variant callWithResult(const com::Variant& object, std::string_view member,
                            std::initializer_list<Argument> arguments = {});
// a call without arguments whose result is asked for (method or get),
com::Variant get(const com::Variant& object, std::string_view member);
// a property get with index arguments ("WorkSheets" with 1),
com::Variant getIndexed(const com::Variant& object, std::string_view member,
                        std::initializer_list<Argument> indices);
// a property put, by reference for an object,
void put(const com::Variant& object, std::string_view member, const Argument& value);
// and a property put with index arguments ("Cells" with row and column).
void putIndexed(const com::Variant& object, std::string_view member, std::initializer_list<Argument> indices,
                const Argument& value);

} // namespace automation
