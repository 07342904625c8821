/*
 * Maps the last-first arguments of one dispatch call to parameter indexes, converts them on
 * request and reports failed calls. The constructor settles which argument belongs to which
 * parameter and which one is the value of a put; the accessors then look an argument up, follow
 * references and convert it. Mismatches end in fail, whose DispatchError is caught in
 * DispatchObject::Invoke and passed to reportFailure. Arguments only points into the caller's
 * DispParams, which must outlive it.
 */
#include "platform/com/dispatch_object.h"

#include "platform/com/coercion.h"

namespace com {

Arguments::Arguments(const InterfaceInfo& info, const MemberInfo& member, std::uint16_t flags,
                     const DispParams& params)
    : info_(info), member_(member), flags_(flags), args_(params.args) {
    std::size_t named = params.namedIds.size();
    if (named > params.args.size())
        fail(E_INVALIDARG, "more named arguments than arguments");
    std::size_t positional = params.args.size() - named;
    if (named == 0) {
        // Positional arguments alone are found where they lie.
        if (isPut()) {
            if (positional == 0)
                fail(DISP_E_PARAMNOTFOUND, "was given no value to set");
            // The value to set is the last argument and so lies first: a put with indexes 1 and 2
            // and value 9 arrives as {9, 2, 1}, leaving two positional arguments.
            putValue_ = &params.args[0];
            --positional;
        }
        if (positional > member.parameterCount())
            failOnCount(positional, !isPut());
        positional_ = positional;
        return;
    }
    // One slot for each parameter; a slot still null at the end means nothing was passed there.
    byIndex_.assign(member.parameterCount(), nullptr);
    for (std::size_t i = 0; i < named; ++i) {
        DispId id = params.namedIds[i];
        // One parameter named twice is one value too many, as a positional
        // argument that a named one repeats is below.
        if (id == DISPID_PROPERTYPUT && isPut()) {
            if (putValue_)
                fail(DISP_E_BADPARAMCOUNT, "was given the value to set twice");
            putValue_ = &params.args[i];
            continue;
        }
        // The sign is tested before the cast, which would turn a negative id into a huge index.
        // DISPID_PROPERTYPUT ends here too when the call is not a put.
        if (id < 0 || static_cast<std::size_t>(id) >= byIndex_.size())
            fail(DISP_E_PARAMNOTFOUND, "has no parameter number " + std::to_string(id));
        if (byIndex_[static_cast<std::size_t>(id)])
            fail(DISP_E_BADPARAMCOUNT,
                 "was given " + parameterLabel(static_cast<std::size_t>(id)) + " twice");
        byIndex_[static_cast<std::size_t>(id)] = &params.args[i];
    }
    // A put without a named value takes its last argument as the value.
    if (isPut() && !putValue_) {
        if (positional == 0)
            fail(DISP_E_PARAMNOTFOUND, "was given no value to set");
        // Named arguments come first, so args[named] is the last positional one. With namedIds {1}
        // and args {5, 9, 7}, parameter 1 is 5, the value to set is 9 and parameter 0 is 7.
        putValue_ = &params.args[named];
        --positional;
        if (positional > byIndex_.size())
            failOnCount(positional, false);
        for (std::size_t p = 0; p < positional; ++p)
            byIndex_[p] = &params.args[params.args.size() - 1 - p];
        return;
    }
    if (positional > byIndex_.size())
        failOnCount(positional, true);
    // Positional arguments fill parameters from 0 up, read from the back: with namedIds {2} and
    // args {8, 2, 1}, parameter 0 gets 1, parameter 1 gets 2, and 8 is already in slot 2.
    for (std::size_t p = 0; p < positional; ++p) {
        if (byIndex_[p])
            fail(DISP_E_BADPARAMCOUNT, "was given " + parameterLabel(p) + " twice");
        byIndex_[p] = &params.args[params.args.size() - 1 - p];
    }
}

// The count is left out when a put's value came from the positional arguments, as `positional` is
// then one less than the caller passed.
void Arguments::failOnCount(std::size_t positional, bool tellingCount) const {
    std::string most = "takes at most " + std::to_string(member_.parameterCount()) + " arguments";
    if (tellingCount)
        most += ", not " + std::to_string(positional);
    fail(DISP_E_BADPARAMCOUNT, most);
}

const Variant* Arguments::passed(std::size_t index) const {
    // Also empty for a member without parameters whose put value was named; positional_ is then 0
    // and nothing is found. Otherwise, of three arguments, parameter 0 is args_[2].
    if (byIndex_.empty())
        return index < positional_ ? &args_[args_.size() - 1 - index] : nullptr;
    return index < byIndex_.size() ? byIndex_[index] : nullptr;
}

std::string Arguments::memberName() const {
    return std::string(member_.name);
}

std::string Arguments::parameterLabel(std::size_t index) const {
    std::string_view name = member_.parameter(index);
    // Unnamed parameters are counted from one in messages: index 0 becomes "argument 1".
    return name.empty() ? "argument " + std::to_string(index + 1) : std::string(name);
}

void Arguments::fail(HRESULT status, std::string_view description) const {
    throw DispatchError(status, std::string(info_.name) + "." + std::string(member_.name) + " " +
                                    std::string(description));
}

const Variant* Arguments::find(std::size_t index) const {
    const Variant* given = passed(index);
    return given ? &given->dereferenced() : nullptr;
}

bool Arguments::isOmitted(std::size_t index) const {
    const Variant* value = find(index);
    return !value || value->isMissing() || value->isEmpty();
}

Variant* Arguments::reference(std::size_t index) const {
    // Asks passed and not find, because find has already followed the reference wanted here.
    const Variant* given = passed(index);
    return given ? given->reference() : nullptr;
}

const Variant& Arguments::value(std::size_t index) const {
    const Variant* value = find(index);
    // An empty value gets through here although isOmitted counts it as omitted: with a fallback it
    // yields the fallback, without one it goes on to the conversion.
    if (!value || value->isMissing())
        fail(DISP_E_PARAMNOTOPTIONAL, "needs the parameter " + parameterLabel(index));
    return *value;
}

Variant Arguments::convert(const Variant& value, VarType to, std::string_view what) const {
    Variant out;
    if (HRESULT hr = changeType(value, to, out); failed(hr))
        refuseConversion(value, to, hr, what);
    return out;
}

// The parameter's name is made only for the message of a failure.
Variant Arguments::parameterAs(std::size_t index, VarType to) const {
    const Variant& given = value(index);
    Variant out;
    if (HRESULT hr = changeType(given, to, out); failed(hr))
        refuseConversion(given, to, hr, parameterLabel(index));
    return out;
}

void Arguments::refuseConversion(const Variant& value, VarType to, HRESULT status,
                                 std::string_view what) const {
    const char* from = typeName(value.dereferenced().type());
    if (status == DISP_E_OVERFLOW)
        fail(status, std::string("was given a value out of range for ") + std::string(what));
    // E_NOINTERFACE is reported as a type mismatch; other statuses reach the caller unchanged.
    fail(status == E_NOINTERFACE ? DISP_E_TYPEMISMATCH : status, std::string("cannot take a value of type ") +
                                                                     from + " for " + std::string(what) +
                                                                     " (" + typeName(to) + " expected)");
}

std::int32_t Arguments::integer(std::size_t index) const {
    return parameterAs(index, VarType::I4).i4();
}
std::int32_t Arguments::integer(std::size_t index, std::int32_t fallback) const {
    // The fallback stands in only for an omitted argument; one that was passed but does not
    // convert still fails the call.
    return isOmitted(index) ? fallback : integer(index);
}
bool Arguments::boolean(std::size_t index) const {
    return parameterAs(index, VarType::Bool).boolean() != VARIANT_FALSE;
}
bool Arguments::boolean(std::size_t index, bool fallback) const {
    return isOmitted(index) ? fallback : boolean(index);
}
float Arguments::single(std::size_t index) const {
    return parameterAs(index, VarType::R4).r4();
}
double Arguments::real(std::size_t index) const {
    return parameterAs(index, VarType::R8).r8();
}
std::u16string Arguments::text(std::size_t index) const {
    return parameterAs(index, VarType::BStr).string();
}
std::u16string Arguments::text(std::size_t index, std::u16string fallback) const {
    return isOmitted(index) ? fallback : text(index);
}
ComPtr<IDispatch> Arguments::object(std::size_t index) const {
    Variant out = parameterAs(index, VarType::Dispatch);
    // A conversion can succeed and still leave a null object, so the pointer returned below is
    // never null.
    if (!out.dispatch())
        fail(DISP_E_TYPEMISMATCH, "needs an object for " + parameterLabel(index));
    return ComPtr<IDispatch>(out.dispatch());
}

const Variant& Arguments::putValue() const {
    // The constructor refuses a put without a value, so this fails only when a member asks for one
    // in a call that is not a put.
    if (!putValue_)
        fail(DISP_E_PARAMNOTFOUND, "was given no value to set");
    return putValue_->dereferenced();
}
std::int32_t Arguments::putInteger() const {
    return convert(putValue(), VarType::I4, "the value").i4();
}
bool Arguments::putBoolean() const {
    return convert(putValue(), VarType::Bool, "the value").boolean() != VARIANT_FALSE;
}
float Arguments::putSingle() const {
    return convert(putValue(), VarType::R4, "the value").r4();
}
double Arguments::putReal() const {
    return convert(putValue(), VarType::R8, "the value").r8();
}
std::u16string Arguments::putText() const {
    return convert(putValue(), VarType::BStr, "the value").string();
}

namespace detail {
HRESULT reportFailure(const InterfaceInfo& info, HRESULT status, std::string_view description,
                      ExcepInfo* excepInfo) {
    std::u16string source = utf16(info.library);
    std::u16string text = utf16(description);
    // Set whether or not the caller supplied excepInfo, and before the strings are moved out
    // below.
    SetErrorInfo(ErrorInfo{info.iid, source, text});
    if (!excepInfo)
        return status;
    excepInfo->source = std::move(source);
    excepInfo->description = std::move(text);
    excepInfo->scode = status;
    // With excepInfo, the real status travels in scode and the call itself returns
    // DISP_E_EXCEPTION; without it, the status is returned directly.
    return DISP_E_EXCEPTION;
}
} // namespace detail

} // namespace com
