/*
 * Makes calls by member id and turns their failures into errors. The get, method and put forms
 * only choose the flags and line up the arguments; typedInvoke makes the call and has checkStatus
 * judge the outcome. The thread's error information is shared state between calls: it is emptied
 * before each call and taken after a failing one.
 */
#include "automation/typed_call.h"

#include "automation/error.h"
#include "platform/com/error_info.h"

#include <vector>

namespace automation {

void checkStatus(com::HRESULT status, const com::ExcepInfo* excepInfo) {
    if (com::succeeded(status))
        return;
    if (status == com::DISP_E_EXCEPTION && excepInfo) {
        // The error information is the same failure again; drop it.
        com::GetErrorInfo();
        // The server's own code says more than the general exception status, but it is used only
        // if it is itself a failure; otherwise the error would carry a success code.
        com::HRESULT code = com::failed(excepInfo->scode) ? excepInfo->scode : status;
        raiseFailure(code, excepInfo->description);
    }
    std::optional<com::ErrorInfo> info = com::GetErrorInfo();
    raiseFailure(status, info ? std::u16string_view(info->description) : std::u16string_view());
}

namespace {

bool isPut(std::uint16_t flags) {
    // Either kind of put counts, since both need the value marked and neither returns a result.
    return (flags & (com::DISPATCH_PROPERTYPUT | com::DISPATCH_PROPERTYPUTREF)) != 0;
}

std::vector<com::Variant> indicesThenValue(std::initializer_list<com::Variant> indices,
                                           const com::Variant& value) {
    std::vector<com::Variant> arguments(indices);
    arguments.push_back(value);
    return arguments;
}

} // namespace

com::Variant typedInvoke(com::IDispatch& object, com::DispId member, std::uint16_t flags,
                         std::span<const com::Variant> arguments, com::Lcid locale) {
    com::DispParams params;
    // Invoke takes its arguments last-first: indices 1 and 2 with value v arrive as v, 2, 1. The
    // value of a put thus comes first, where the id added below refers to it.
    params.args.assign(arguments.rbegin(), arguments.rend());
    if (isPut(flags) && !arguments.empty())
        params.namedIds.push_back(com::DISPID_PROPERTYPUT);
    com::Variant result;
    com::ExcepInfo excepInfo;
    // What an earlier call left must not be taken for this call's failure.
    com::SetErrorInfo(std::nullopt);
    // A put passes no place for a result, so typedInvoke then returns the untouched, empty
    // Variant.
    com::HRESULT status = object.Invoke(member, com::IID_NULL, locale, flags, params,
                                        isPut(flags) ? nullptr : &result, &excepInfo, nullptr);
    checkStatus(status, &excepInfo);
    return result;
}

com::Variant typedGet(com::IDispatch& object, com::DispId member,
                      std::initializer_list<com::Variant> arguments) {
    return typedInvoke(object, member, com::DISPATCH_PROPERTYGET,
                       std::span(arguments.begin(), arguments.size()));
}

com::Variant typedMethod(com::IDispatch& object, com::DispId member,
                         std::initializer_list<com::Variant> arguments) {
    return typedInvoke(object, member, com::DISPATCH_METHOD, std::span(arguments.begin(), arguments.size()));
}

void typedPut(com::IDispatch& object, com::DispId member, const com::Variant& value,
              std::initializer_list<com::Variant> indices) {
    // The temporary vector lives until the call has returned, so the span made from it stays
    // valid.
    typedInvoke(object, member, com::DISPATCH_PROPERTYPUT, indicesThenValue(indices, value));
}

void typedPutRef(com::IDispatch& object, com::DispId member, const com::Variant& value,
                 std::initializer_list<com::Variant> indices) {
    typedInvoke(object, member, com::DISPATCH_PROPERTYPUTREF, indicesThenValue(indices, value));
}

} // namespace automation
