#pragma once

// Calls on the stand-in Excel's objects as its clients make them: typed
// calls by member id from the object library, failures as automation::Error.

#include "automation/typed_call.h"
#include "platform/com/dispatch.h"
#include "platform/typelib/excel_library.h"
#include "servers/excel/application_object.h"

#include <initializer_list>
#include <string_view>

namespace excelservertest {

namespace xl = typelib::excel;

inline com::IDispatch& dispatchOf(const com::Variant& value) {
    if (!value.dereferenced().dispatch())
        throw std::logic_error("the value holds no object");
    return *value.dereferenced().dispatch();
}

inline com::Variant get(const com::Variant& object, const com::InterfaceInfo& info, std::string_view member,
                        std::initializer_list<com::Variant> arguments = {}) {
    return automation::typedGet(dispatchOf(object), info.idOf(member), arguments);
}

inline com::Variant method(const com::Variant& object, const com::InterfaceInfo& info,
                           std::string_view member, std::initializer_list<com::Variant> arguments = {}) {
    return automation::typedMethod(dispatchOf(object), info.idOf(member), arguments);
}

inline void put(const com::Variant& object, const com::InterfaceInfo& info, std::string_view member,
                const com::Variant& value, std::initializer_list<com::Variant> indices = {}) {
    automation::typedPut(dispatchOf(object), info.idOf(member), value, indices);
}

// A new in-process Excel that measures every character as 7 pixels.
inline com::ComPtr<excelserver::ApplicationObject> newExcel() {
    return com::makeObject<excelserver::ApplicationObject>();
}

inline com::Variant asValue(const com::ComPtr<excelserver::ApplicationObject>& application) {
    return com::Variant(com::ComPtr<com::IDispatch>(application.get()));
}

// The message of the error a call raises, or "" when it succeeds.
template <class Call> std::string failureOf(Call call) {
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

} // namespace excelservertest
