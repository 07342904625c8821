/*
 * Makes automation calls on an object when only the member's name is known. The short forms at the
 * end all go through invoke and differ in the call kind, the arguments and whether a result is
 * wanted. invoke gets the object's dispatch interface, looks up the ids of the member and of any
 * named arguments, lays the arguments out in reverse and makes the call. Every failing status
 * leaves as an Error.
 */
#include "automation/call_by_name.h"

#include "automation/error.h"
#include "platform/com/text.h"

#include <vector>

namespace automation {

Argument::Argument(const char* text) : Argument(std::string_view(text)) {}
Argument::Argument(std::string_view text) : value(com::utf16(text)) {}

// The argument is taken by value, so naming it does not change the caller's own.
Argument named(std::string_view name, Argument value) {
    value.name = std::string(name);
    return value;
}

namespace {

// The automation interface of the object a value holds.
com::ComPtr<com::IDispatch> dispatchOf(const com::Variant& value) {
    const com::Variant& held = value.dereferenced();
    if (held.type() == com::VarType::Dispatch && held.dispatch())
        return com::ComPtr<com::IDispatch>(held.dispatch());
    // An object that is null or does not offer IDispatch fails with E_NOINTERFACE. A value that is
    // no object at all, such as a number, falls through to the type mismatch below.
    if (held.isObject()) {
        com::ComPtr<com::IDispatch> dispatch;
        if (held.unknown())
            dispatch = com::ComPtr<com::IUnknown>(held.unknown()).query<com::IDispatch>();
        if (dispatch)
            return dispatch;
        throw Error("Variant does not reference an automation object", com::E_NOINTERFACE);
    }
    throw Error("Invalid variant operation", com::DISP_E_TYPEMISMATCH);
}

std::uint16_t flagsFor(CallKind kind, std::span<const Argument> arguments, bool wantsResult) {
    switch (kind) {
    case CallKind::Call:
        // Without arguments, the caller's notation cannot tell a method from a property, so both
        // flags are sent and the server chooses. With one argument, or with no result wanted, the
        // member is called as a method only.
        return arguments.empty() && wantsResult ? com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET
                                                : com::DISPATCH_METHOD;
    case CallKind::MethodOrGet:
        return com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET;
    case CallKind::Get:
        return com::DISPATCH_PROPERTYGET;
    case CallKind::Put:
        // Only the last argument, the new value, decides between the two put forms; an object
        // among the index arguments does not.
        return !arguments.empty() && arguments.back().value.dereferenced().isObject()
                   ? com::DISPATCH_PROPERTYPUTREF
                   : com::DISPATCH_PROPERTYPUT;
    }
    return com::DISPATCH_METHOD;
}

} // namespace

void invoke(const com::Variant& object, std::string_view member, CallKind kind,
            std::span<const Argument> arguments, com::Variant* result) {
    if (arguments.size() > maximumArguments)
        throw Error("Dispatch methods do not support more than 64 parameters", com::E_INVALIDARG);
    // Held for the whole call: the result may be the very value the object
    // came from.
    com::ComPtr<com::IDispatch> dispatch = dispatchOf(object);
    bool isPut = kind == CallKind::Put;
    if (isPut && arguments.empty())
        throw Error("Invalid variant operation", com::DISP_E_BADPARAMCOUNT);

    // Named arguments follow the positional ones; their names go to the
    // lookup last-first, as the arguments themselves go to the call.
    std::size_t namedCount = 0;
    // Counts back from the end to the first argument without a name: for (a, R:=r, N:=n) it stops
    // at 2. A put skips this, so its count stays 0 and the next loop rejects any named argument.
    if (!isPut)
        while (namedCount < arguments.size() && !arguments[arguments.size() - 1 - namedCount].name.empty())
            ++namedCount;
    // A named argument ahead of a positional one was not counted above and is caught here: (R:=r,
    // b) gives a count of 0 and fails at i = 0.
    for (std::size_t i = 0; i + namedCount < arguments.size(); ++i)
        if (!arguments[i].name.empty())
            throw Error("Named arguments must follow the positional ones", com::E_INVALIDARG);
    std::vector<std::u16string> names;
    names.reserve(namedCount + 1);
    names.push_back(com::utf16(member));
    for (std::size_t i = 0; i < namedCount; ++i)
        names.push_back(com::utf16(arguments[arguments.size() - 1 - i].name));
    // Each id stands at the index of its name, so ids[0] is the member and the rest are the named
    // arguments.
    std::vector<com::DispId> ids(names.size(), com::DISPID_UNKNOWN);
    com::HRESULT status = dispatch->GetIDsOfNames(com::IID_NULL, names, com::LOCALE_USER_DEFAULT, ids);
    // An unknown argument name also ends here, and the message still names the member.
    if (status == com::DISP_E_UNKNOWNNAME || status == com::DISP_E_MEMBERNOTFOUND)
        throw Error("Method '" + std::string(member) + "' not supported by automation object", status);
    if (com::failed(status))
        raiseFailure(status, {});

    com::DispParams params;
    params.args.reserve(arguments.size());
    // Reversing puts the named arguments first, where Invoke expects them. (a, R:=r, N:=n) becomes
    // n, r, a, and the ids of N and R line up with the first two.
    for (auto argument = arguments.rbegin(); argument != arguments.rend(); ++argument)
        params.args.push_back(argument->value);
    // A put must mark its value with this special id. The value was the last argument, so after
    // the reversal it is the first, which is the one the single id applies to.
    if (isPut)
        params.namedIds.push_back(com::DISPID_PROPERTYPUT);
    else
        params.namedIds.assign(ids.begin() + 1, ids.end());

    if (isPut)
        result = nullptr;
    std::uint16_t flags = flagsFor(kind, arguments, result != nullptr);
    // Cleared only after the arguments are copied and the lookup has succeeded, so an earlier
    // failure leaves the caller's value as it was.
    if (result)
        result->clear();
    com::ExcepInfo excepInfo;
    status = dispatch->Invoke(ids[0], com::IID_NULL, 0, flags, params, result, &excepInfo, nullptr);
    if (status == com::DISP_E_EXCEPTION)
        raiseFailure(com::failed(excepInfo.scode) ? excepInfo.scode : status, excepInfo.description);
    if (com::failed(status))
        raiseFailure(status, {});
}

void call(const com::Variant& object, std::string_view member, std::initializer_list<Argument> arguments) {
    invoke(object, member, CallKind::Call, std::span(arguments.begin(), arguments.size()), nullptr);
}

com::Variant callWithResult(const com::Variant& object, std::string_view member,
                            std::initializer_list<Argument> arguments) {
    com::Variant result;
    invoke(object, member, CallKind::Call, std::span(arguments.begin(), arguments.size()), &result);
    return result;
}

com::Variant get(const com::Variant& object, std::string_view member) {
    com::Variant result;
    // Kind Call, not Get: with no arguments and a result wanted, it is sent as method or property
    // get.
    invoke(object, member, CallKind::Call, {}, &result);
    return result;
}

com::Variant getIndexed(const com::Variant& object, std::string_view member,
                        std::initializer_list<Argument> indices) {
    com::Variant result;
    // Kind Get is needed here, because Call with arguments would be sent as a method only.
    invoke(object, member, CallKind::Get, std::span(indices.begin(), indices.size()), &result);
    return result;
}

void put(const com::Variant& object, std::string_view member, const Argument& value) {
    invoke(object, member, CallKind::Put, std::span(&value, 1), nullptr);
}

void putIndexed(const com::Variant& object, std::string_view member, std::initializer_list<Argument> indices,
                const Argument& value) {
    // The value goes after the indices, as a put requires: indices 2 and 3 with value v are passed
    // as (2, 3, v).
    std::vector<Argument> arguments(indices);
    arguments.push_back(value);
    invoke(object, member, CallKind::Put, arguments, nullptr);
}

} // namespace automation
