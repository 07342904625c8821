#pragma once

#include "platform/com/dispatch.h"

#include <cstdint>
#include <initializer_list>
#include <span>

namespace automation {

// Raises automation::Error when a call by member id failed. For
// DISP_E_EXCEPTION the code and the description come from the exception
// information; for any other failing status the description is the error
// information the server left on this thread (taken, so it is not seen
// twice). `excepInfo` may be null when the call passed none.
void checkStatus(com::HRESULT status, const com::ExcepInfo* excepInfo);

// A call by member id, as the typed interfaces make it: the arguments are
// given in the order the member declares them (by-reference values as
// com::Variant::byRef), the status is checked, and the result handed back.
// A put takes its value as the last argument, after the index arguments.
com::Variant typedInvoke(com::IDispatch& object, com::DispId member, std::uint16_t flags,
                         std::span<const com::Variant> arguments, com::Lcid locale = 0);

com::Variant typedGet(com::IDispatch& object, com::DispId member,
                      std::initializer_list<com::Variant> arguments = {});
com::Variant typedMethod(com::IDispatch& object, com::DispId member,
                         std::initializer_list<com::Variant> arguments = {});
void typedPut(com::IDispatch& object, com::DispId member, const com::Variant& value,
              std::initializer_list<com::Variant> indices = {});
void typedPutRef(com::IDispatch& object, com::DispId member, const com::Variant& value,
                 std::initializer_list<com::Variant> indices = {});

} // namespace automation
