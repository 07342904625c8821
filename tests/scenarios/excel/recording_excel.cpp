/*
 * Puts a recording layer in front of a model's dispatch objects: a name lookup or call is written
 * to the shared ExcelState first and then passed to the wrapped object. An object that comes back
 * from a call is wrapped in its turn, so recording spreads from the application to what is reached
 * through it. Arguments go the other way and are unwrapped, so the model sees its own objects
 * again. The interface found for an object decides its name and the member names in the journal.
 * Wrappers and connection points share one ExcelState, which they keep alive.
 */
#include "recording_excel.h"

#include "platform/com/text.h"
#include "platform/typelib/excel_library.h"
#include "tests/support/call_text.h"

#include <cstdio>

namespace scenariostest {

namespace {

using testsupport::joined;
using testsupport::kindOf;

// The interface of the library that a model object answers.
const com::InterfaceInfo* interfaceOf(com::IDispatch& object) {
    // The first interface in the library's order that the object answers wins. The events
    // interface is passed over so that an object is never named by it.
    for (const com::InterfaceInfo* info : typelib::excel::interfaces()) {
        if (info == &typelib::excel::applicationEvents)
            continue;
        // Only the answer matters here; the smart pointer gives back the reference that a
        // successful query hands out.
        com::ComPtr<com::IUnknown> answered;
        if (com::succeeded(object.QueryInterface(info->iid, answered.putVoid())))
            return info;
    }
    // With null, Invoke leaves the object unwrapped, and later calls on it stay out of the
    // journal.
    return nullptr;
}

// Asks the model's object directly, so reading the address leaves no journal entry. A failed call
// or a result that is not a string gives "?".
std::string addressOf(com::IDispatch& range) {
    com::Variant address;
    com::DispParams none;
    if (com::failed(range.Invoke(typelib::excel::range.idOf("Address"), com::IID_NULL, 0,
                                 com::DISPATCH_PROPERTYGET, none, &address, nullptr, nullptr)) ||
        address.type() != com::VarType::BStr)
        return "?";
    return com::utf8(address.string());
}

// A subscription point that tells the journal who subscribes and leaves.
class RecordingConnectionPoint : public com::Implements<com::IConnectionPoint> {
public:
    RecordingConnectionPoint(std::shared_ptr<ExcelState> state, com::ComPtr<com::IConnectionPoint> inner)
        : state_(std::move(state)), inner_(std::move(inner)) {}

    com::HRESULT GetConnectionInterface(com::Guid* iid) override {
        return inner_->GetConnectionInterface(iid);
    }
    // The entry is written before the inner point answers, so a refused subscription is listed
    // too.
    com::HRESULT Advise(com::IUnknown* sink, std::uint32_t* cookie) override {
        state_->record(state_->subscriptions, "Advise AppEvents");
        return inner_->Advise(sink, cookie);
    }
    com::HRESULT Unadvise(std::uint32_t cookie) override {
        state_->record(state_->subscriptions, "Unadvise AppEvents");
        return inner_->Unadvise(cookie);
    }

private:
    std::shared_ptr<ExcelState> state_;
    com::ComPtr<com::IConnectionPoint> inner_;
};

// The model's own object for a value that may hold a recording one.
com::Variant unwrapped(const com::Variant& value) {
    // A by-reference value is looked through, so a wrapper behind a reference is found as well and
    // comes back as a plain object value. Other values are returned as they came, still by
    // reference if they were.
    const com::Variant& held = value.dereferenced();
    if (held.type() == com::VarType::Dispatch)
        if (auto* recording = dynamic_cast<RecordingExcel*>(held.dispatch()))
            return com::Variant(recording->inner());
    return value;
}

} // namespace

// The entry is in the list before the callback runs, and the callback gets this function's own
// copy, which stays valid even if the callback records more.
void ExcelState::record(std::vector<std::string>& into, std::string entry) {
    into.push_back(entry);
    if (onEntry)
        onEntry(entry);
}

RecordingExcel::RecordingExcel(std::shared_ptr<ExcelState> state, com::ComPtr<com::IDispatch> inner,
                               const com::InterfaceInfo& info)
    : state_(std::move(state)), inner_(std::move(inner)), info_(info), name_(info.name) {
    // The address is read once, at wrapping, so the name stays the same for this wrapper's life.
    // Tables are compared by identity, not by content.
    if (&info_ == &typelib::excel::range)
        name_ += "(" + addressOf(*inner_) + ")";
    ++state_->liveObjects;
}

RecordingExcel::~RecordingExcel() {
    --state_->liveObjects;
}

// The flag is read at each query, so a test can switch the refusal on or off while the object
// lives.
com::HRESULT RecordingExcel::QueryInterface(const com::Guid& iid, void** object) {
    if (object && iid == typelib::excel::application.iid && state_->refuseApplicationInterface) {
        *object = nullptr;
        return com::E_NOINTERFACE;
    }
    return Implements::QueryInterface(iid, object);
}

// Adds the one interface this wrapper was built for, answered with its dispatch pointer; calls to
// it therefore have to go through Invoke.
void* RecordingExcel::queryOther(const com::Guid& iid) {
    return iid == info_.iid ? static_cast<com::IDispatch*>(this) : nullptr;
}

com::HRESULT RecordingExcel::FindConnectionPoint(const com::Guid& iid, com::IConnectionPoint** point) {
    if (!point)
        return com::E_POINTER;
    *point = nullptr;
    auto container = inner_.query<com::IConnectionPointContainer>();
    if (!container)
        return com::hresult(0x80040200); // CONNECT_E_NOCONNECTION
    // The model's failure status is handed on unchanged. On success the found point is wrapped,
    // and detach passes the single reference to the caller.
    com::ComPtr<com::IConnectionPoint> inner;
    if (com::HRESULT status = container->FindConnectionPoint(iid, inner.put()); com::failed(status))
        return status;
    *point =
        com::ComPtr<com::IConnectionPoint>(com::makeObject<RecordingConnectionPoint>(state_, inner)).detach();
    return com::S_OK;
}

com::HRESULT RecordingExcel::GetIDsOfNames(const com::Guid& riid, std::span<const std::u16string> names,
                                           com::Lcid lcid, std::span<com::DispId> ids) {
    // The member's name and any argument names of one lookup share one entry, written before the
    // model answers, so failed lookups show too.
    std::vector<std::string> parts;
    for (const auto& name : names)
        parts.push_back(com::utf8(name));
    state_->record(state_->journal, "lookup " + joined(parts));
    return inner_->GetIDsOfNames(riid, names, lcid, ids);
}

com::HRESULT RecordingExcel::Invoke(com::DispId id, const com::Guid& riid, com::Lcid lcid,
                                    std::uint16_t flags, const com::DispParams& params, com::Variant* result,
                                    com::ExcepInfo* excepInfo, std::uint32_t* argumentError) {
    // An id missing from the interface's table is still recorded, as "#" and the number.
    const com::MemberInfo* member = info_.find(id);
    const std::string memberName = member ? std::string(member->name) : "#" + std::to_string(id);

    // Positional arguments in declared order, then named ones as written;
    // a put's value last.
    std::vector<std::string> described;
    // Arguments arrive last to first, with the named ones at the front. For {c, b, a} with one
    // named id, this loop describes a, then b, and leaves c to the next loop.
    const std::size_t namedCount = params.namedIds.size();
    for (std::size_t i = params.args.size(); i-- > namedCount;)
        described.push_back(describe(params.args[i]));
    std::string putValue;
    for (std::size_t i = namedCount; i-- > 0;) {
        // A put's value travels as a named argument with this special id, so it is held back here
        // and added after the rest.
        if (params.namedIds[i] == com::DISPID_PROPERTYPUT) {
            putValue = describe(params.args[i]);
            continue;
        }
        // Any other named id is the parameter's position, which the member table turns back into
        // its name.
        const auto parameter = static_cast<std::size_t>(params.namedIds[i]);
        described.push_back(std::string(member ? member->parameter(parameter) : "?") + "=" +
                            describe(params.args[i]));
    }
    if (!putValue.empty())
        described.push_back(putValue);
    std::string entry = name_ + "." + memberName + " " + kindOf(flags) + "(" + joined(described) + ")";
    if (lcid != 0)
        entry += " lcid=" + std::to_string(lcid);

    // The entry is already built from the caller's arguments; the changes below touch only this
    // copy.
    com::DispParams forwarded = params;
    for (auto& argument : forwarded.args)
        argument = unwrapped(argument);
    // The last stored argument is the first one written: Open(a, b) arrives as {b, a}, so back()
    // is the file. With named arguments present the call is left as it is.
    if (&info_ == &typelib::excel::workbooks && memberName == "Open" && state_->workbookFile &&
        !forwarded.args.empty() && namedCount == 0)
        forwarded.args.back() = com::Variant(com::utf16(state_->workbookFile->string()));

    // Recording before forwarding keeps a call ahead of anything recorded while it runs, and keeps
    // calls that fail.
    state_->record(state_->journal, entry);
    com::HRESULT status = inner_->Invoke(id, riid, lcid, flags, forwarded, result, excepInfo, argumentError);
    // Each returned object gets a new wrapper, so fetching the same model object twice gives two
    // different recording objects.
    if (com::succeeded(status) && result && result->type() == com::VarType::Dispatch && result->dispatch())
        if (const com::InterfaceInfo* info = interfaceOf(*result->dispatch()))
            *result = com::Variant(com::ComPtr<com::IDispatch>(com::makeObject<RecordingExcel>(
                state_, com::ComPtr<com::IDispatch>(result->dispatch()), *info)));
    return status;
}

com::ComPtr<com::IUnknown> makeRecordingApplication(std::shared_ptr<ExcelState> state,
                                                    com::ComPtr<excelserver::ApplicationObject> application) {
    return com::ComPtr<com::IUnknown>(com::ComPtr<com::IDispatch>(com::makeObject<RecordingExcel>(
        std::move(state), com::ComPtr<com::IDispatch>(application), typelib::excel::application)));
}

} // namespace scenariostest
