#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/error_info.h"
#include "platform/com/member_table.h"
#include "platform/com/text.h"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace com {

// Thrown by a server's member to fail the call with a status and a
// description a person can act on. It never crosses the wire: the dispatch
// helper turns it into exception information and error information.
class DispatchError : public std::runtime_error {
public:
    DispatchError(HRESULT status, const std::string& description)
        : std::runtime_error(description), status_(status) {}
    HRESULT status() const { return status_; }

private:
    HRESULT status_;
};

// The arguments of one call, addressed by parameter index whatever way the
// caller passed them (positional, named, by reference).
class Arguments {
public:
    // Throws DispatchError when the layout does not fit the member.
    Arguments(const InterfaceInfo& info, const MemberInfo& member, std::uint16_t flags,
              const DispParams& params);

    const MemberInfo& member() const { return member_; }
    std::uint16_t flags() const { return flags_; }
    bool isPut() const { return (flags_ & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0; }

    // The value passed for a parameter (by-reference values followed), or
    // null when the caller passed nothing there.
    const Variant* find(std::size_t index) const;
    // Not passed, the omitted-argument marker, or the empty value: the
    // parameter takes its default.
    bool isOmitted(std::size_t index) const;
    // The caller's own value when it was passed by reference, else null.
    Variant* reference(std::size_t index) const;

    // Converted values; a missing required value or one that does not
    // convert fails with a description naming the member and the parameter.
    const Variant& value(std::size_t index) const;
    std::int32_t integer(std::size_t index) const;
    std::int32_t integer(std::size_t index, std::int32_t fallback) const;
    bool boolean(std::size_t index) const;
    bool boolean(std::size_t index, bool fallback) const;
    float single(std::size_t index) const;
    double real(std::size_t index) const;
    std::u16string text(std::size_t index) const;
    std::u16string text(std::size_t index, std::u16string fallback) const;
    ComPtr<IDispatch> object(std::size_t index) const;

    // The value of a property put.
    const Variant& putValue() const;
    std::int32_t putInteger() const;
    bool putBoolean() const;
    float putSingle() const;
    double putReal() const;
    std::u16string putText() const;

    // Converts `value` or fails naming `what`.
    Variant convert(const Variant& value, VarType to, std::string_view what) const;
    // Fails the call; the description is prefixed by the member's name.
    [[noreturn]] void fail(HRESULT status, std::string_view description) const;
    std::string memberName() const;

private:
    std::string parameterLabel(std::size_t index) const;
    // What the caller passed for a parameter, as it came.
    const Variant* passed(std::size_t index) const;
    Variant parameterAs(std::size_t index, VarType to) const;
    [[noreturn]] void refuseConversion(const Variant& value, VarType to, HRESULT status,
                                       std::string_view what) const;
    [[noreturn]] void failOnCount(std::size_t positional, bool tellingCount) const;

    const InterfaceInfo& info_;
    const MemberInfo& member_;
    std::uint16_t flags_;
    std::span<const Variant> args_;
    // Without named arguments the first `positional_` parameters are the
    // arguments from the last one back, found in `args_`; with them,
    // byIndex_ says which argument each parameter is (as passed, before
    // following references).
    std::size_t positional_ = 0;
    std::vector<const Variant*> byIndex_;
    const Variant* putValue_ = nullptr;
};

namespace detail {
HRESULT reportFailure(const InterfaceInfo& info, HRESULT status, std::string_view description,
                      ExcepInfo* excepInfo);

// The member table of a dispatch object, made each time it is asked for:
// only the call trace asks, and an interface of the object's own would cost
// every object a word.
class MemberTableTearOff final : public Implements<IMemberTable> {
public:
    MemberTableTearOff(ComPtr<IUnknown> owner, const InterfaceInfo& info)
        : owner_(std::move(owner)), info_(info) {}

    HRESULT QueryInterface(const Guid& iid, void** object) override {
        if (iid == IMemberTable::iid)
            return Implements::QueryInterface(iid, object);
        return owner_->QueryInterface(iid, object);
    }
    const InterfaceInfo& memberTable() override { return info_; }

private:
    ComPtr<IUnknown> owner_;
    const InterfaceInfo& info_;
};
} // namespace detail

// IDispatch for an object written as an ordinary class: Self lists its
// members in `static std::span<const Binding> bindings()`, one member
// function per member (`call` for method and get, `put` for put), and its
// interface's member table gives names, ids and parameters.
template <class Self, class... Extra> class DispatchObject : public Implements<IDispatch, Extra...> {
public:
    struct Binding {
        DispId id;
        Variant (Self::*call)(Arguments&) = nullptr;
        void (Self::*put)(Arguments&) = nullptr;
    };

    const InterfaceInfo& interfaceInfo() const { return info_; }

    HRESULT QueryInterface(const Guid& iid, void** object) override {
        if (object && iid == IMemberTable::iid) {
            ComPtr<IUnknown> owner(static_cast<IUnknown*>(static_cast<IDispatch*>(this)));
            *object = static_cast<IMemberTable*>(
                makeObject<detail::MemberTableTearOff>(std::move(owner), info_).detach());
            return S_OK;
        }
        return Implements<IDispatch, Extra...>::QueryInterface(iid, object);
    }

    HRESULT GetIDsOfNames(const Guid&, std::span<const std::u16string> names, Lcid,
                          std::span<DispId> ids) override {
        return lookUpNames(info_, names, ids);
    }

    HRESULT Invoke(DispId id, const Guid&, Lcid lcid, std::uint16_t flags, const DispParams& params,
                   Variant* result, ExcepInfo* excepInfo, std::uint32_t*) override {
        if (excepInfo)
            excepInfo->clear();
        const MemberInfo* member = info_.find(id);
        if (!member)
            return detail::reportFailure(info_, DISP_E_MEMBERNOTFOUND,
                                         std::string(info_.library) + "." + std::string(info_.name) +
                                             " has no member with id " + std::to_string(id),
                                         excepInfo);
        // The last binding of the id, found from the end.
        const Binding* binding = nullptr;
        const std::span<const Binding> bindings = Self::bindings();
        for (auto candidate = bindings.rbegin(); candidate != bindings.rend(); ++candidate) {
            if (candidate->id == id) {
                binding = &*candidate;
                break;
            }
        }
        // Made only for a failure's description: a call that succeeds spends nothing on it.
        const auto name = [&] { return std::string(info_.name) + "." + std::string(member->name); };
        bool wantsPut = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
        bool wantsCall = (flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) != 0;
        if (wantsPut && (!binding || !binding->put || !(member->kinds & (Put | PutRef))))
            return detail::reportFailure(info_, DISP_E_MEMBERNOTFOUND, name() + " cannot be set", excepInfo);
        if (!wantsPut && (!wantsCall || !binding || !binding->call || !(member->kinds & (Method | Get))))
            return detail::reportFailure(info_, DISP_E_MEMBERNOTFOUND, name() + " cannot be called or read",
                                         excepInfo);
        try {
            currentLocale_ = lcid;
            Arguments arguments(info_, *member, flags, params);
            Self* self = static_cast<Self*>(this);
            if (wantsPut) {
                (self->*(binding->put))(arguments);
            } else {
                Variant value = (self->*(binding->call))(arguments);
                if (result)
                    *result = std::move(value);
            }
            return S_OK;
        } catch (const DispatchError& error) {
            return detail::reportFailure(info_, error.status(), error.what(), excepInfo);
        } catch (const std::bad_alloc&) {
            return detail::reportFailure(info_, E_OUTOFMEMORY, name() + ": out of memory", excepInfo);
        } catch (const std::exception& error) {
            return detail::reportFailure(info_, E_FAIL, name() + ": " + error.what(), excepInfo);
        }
    }

protected:
    explicit DispatchObject(const InterfaceInfo& info) : info_(info) {}

    // The locale of the call being served (a typed call's locale travels here).
    Lcid currentLocale() const { return currentLocale_; }

    void* queryOther(const Guid& iid) override {
        return iid == info_.iid ? static_cast<IDispatch*>(this) : nullptr;
    }

private:
    // First, where it fills the room the reference count leaves.
    Lcid currentLocale_ = 0;
    const InterfaceInfo& info_;
};

} // namespace com
