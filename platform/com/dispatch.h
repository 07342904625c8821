#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/com/unknown.h"
#include "platform/com/variant.h"

namespace com {

using DispId = std::int32_t;
using Lcid = std::uint32_t;

inline constexpr DispId DISPID_UNKNOWN = -1;
inline constexpr DispId DISPID_VALUE = 0;
inline constexpr DispId DISPID_PROPERTYPUT = -3;

inline constexpr std::uint16_t DISPATCH_METHOD = 1;
inline constexpr std::uint16_t DISPATCH_PROPERTYGET = 2;
inline constexpr std::uint16_t DISPATCH_PROPERTYPUT = 4;
inline constexpr std::uint16_t DISPATCH_PROPERTYPUTREF = 8;

inline constexpr Lcid LOCALE_SYSTEM_DEFAULT = 0x0800;
inline constexpr Lcid LOCALE_USER_DEFAULT = 0x0400;

// The arguments of one call. As in automation, `args` runs last-first:
// args[i] for i < namedIds.size() is the named argument namedIds[i], and the
// remaining ones are the positional arguments, the last one first.
struct DispParams {
    std::vector<Variant> args;
    std::vector<DispId> namedIds;
};

// What a server tells about a failed call.
struct ExcepInfo {
    std::uint16_t code = 0;
    std::u16string source;
    std::u16string description;
    HRESULT scode = S_OK;

    void clear() { *this = ExcepInfo{}; }
};

// Calls by member id, with names resolved to ids beforehand.
struct IDispatch : IUnknown {
    using Base = IUnknown;
    static constexpr Guid iid = guid("{00020400-0000-0000-C000-000000000046}");

    // names[0] is the member, the rest its named arguments; ids receives one
    // id for each, DISPID_UNKNOWN for a name the object does not know
    // (then the status is DISP_E_UNKNOWNNAME).
    virtual HRESULT GetIDsOfNames(const Guid& riid, std::span<const std::u16string> names, Lcid lcid,
                                  std::span<DispId> ids) = 0;
    virtual HRESULT Invoke(DispId member, const Guid& riid, Lcid lcid, std::uint16_t flags,
                           const DispParams& params, Variant* result, ExcepInfo* excepInfo,
                           std::uint32_t* argumentError) = 0;
};

} // namespace com
