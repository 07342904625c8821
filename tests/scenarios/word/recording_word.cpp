/*
 * Plays Word's object model from tables and a few fixed answers, and writes down what it is asked.
 * makeRecordingApplication makes the root object; a caller looks names up through GetIDsOfNames
 * and calls them through Invoke, which journals the call, fails it if the test asked for that, and
 * otherwise gets the result from respond. Results that are objects come from child, which passes
 * on the same WordState, so the whole tree shares one journal, one set of counters and one set of
 * switches. Event subscriptions go to a separate list through RecordingEventSource.
 */
#include "recording_word.h"

#include "platform/com/error_info.h"
#include "platform/com/text.h"
#include "platform/typelib/word_library.h"
#include "tests/support/call_text.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace scenariostest {

namespace word = typelib::word;

int WordState::lookupCount() const {
    return static_cast<int>(std::count_if(journal.begin(), journal.end(), [](const std::string& line) {
        // With a start position of 0, rfind tests for a prefix only, so a call line that has
        // "lookup " further in is not counted.
        return line.rfind("lookup ", 0) == 0;
    }));
}

namespace {

// Members whose result is an object of the library, by "Interface.Member".
const std::map<std::string, const com::InterfaceInfo*>& objectResults() {
    // Keys use the interface name, not the name of the single object, so Range(15,35) and
    // Range(cell) share the entry "Range.Find". respond looks here first, so a member listed here
    // never reaches its other cases.
    static const std::map<std::string, const com::InterfaceInfo*> results = {
        {"_Application.Documents", &word::documents},
        {"_Application.ActiveDocument", &word::document},
        {"_Application.Selection", &word::selection},
        {"_Application.Options", &word::options},
        {"Documents.Open", &word::document},
        {"Documents.Add", &word::document},
        {"_Document.PageSetup", &word::pageSetup},
        {"_Document.Tables", &word::tables},
        {"_Document.Frames", &word::frames},
        {"_Document.Bookmarks", &word::bookmarks},
        {"Range.Find", &word::find},
        {"Range.Font", &word::font},
        {"Selection.Font", &word::font},
        {"Tables.Add", &word::table},
        {"Tables.Item", &word::table},
        {"Table.Rows", &word::rows},
        {"Table.Columns", &word::columns},
        {"Table.Cell", &word::cell},
        {"Rows.Item", &word::row},
        {"Columns.Item", &word::column},
        {"Row.Shading", &word::shading},
        {"Column.Shading", &word::shading},
        {"Frames.Add", &word::frame},
        {"Frames.Item", &word::frame},
    };
    return results;
}

using testsupport::joined;
using testsupport::kindOf;

// A subscription point that tells the journal who subscribes and leaves.
class RecordingEventSource : public com::EventSource {
public:
    RecordingEventSource(std::shared_ptr<WordState> state, const com::Guid& events, std::string owner)
        : EventSource(events), state_(std::move(state)), owner_(std::move(owner)) {}

    com::HRESULT Advise(com::IUnknown* sink, std::uint32_t* cookie) override {
        // Noted before the base class is asked, so a refused subscription is listed too.
        state_->subscriptions.push_back("Advise " + owner_);
        return EventSource::Advise(sink, cookie);
    }
    com::HRESULT Unadvise(std::uint32_t cookie) override {
        state_->subscriptions.push_back("Unadvise " + owner_);
        // The attempt is already noted when a closed Word refuses it, so a test can still see that
        // the component tried to leave.
        if (state_->gone)
            return com::RPC_E_DISCONNECTED;
        return EventSource::Unadvise(cookie);
    }

private:
    std::shared_ptr<WordState> state_;
    std::string owner_;
};

// Both bounds must be of the same sort. Two I4 values 15 and 35 give Range(15,35); one number with
// one omitted bound, or a null pointer, gives Range(?).
std::string rangeName(const com::Variant* start, const com::Variant* end) {
    if (start && end && start->type() == com::VarType::I4 && end->type() == com::VarType::I4)
        return "Range(" + std::to_string(start->i4()) + "," + std::to_string(end->i4()) + ")";
    if (start && end && start->isMissing() && end->isMissing())
        return "Range(whole)";
    if (start && end && start->isEmpty() && end->isEmpty())
        return "Range(empty)";
    return "Range(?)";
}

} // namespace

// The serial is read through state_, because the parameter has been moved from by then; state_ is
// declared first and so is ready. Counting up before use makes the first serial 1, which leaves 0
// free to mean "no object" in lastResultOf.
RecordingWord::RecordingWord(std::shared_ptr<WordState> state, const com::InterfaceInfo& info,
                             std::string name, std::u16string text)
    : state_(std::move(state)), info_(info), name_(std::move(name)), text_(std::move(text)),
      serial_(++state_->objectsMade) {
    ++state_->liveObjects;
    // The tables are compared by address, so `info` must be the library's own object and not a
    // copy. It is held by reference and must outlive this object. Only applications and documents
    // get an event source.
    if (&info == &word::application)
        events_ = com::makeObject<RecordingEventSource>(state_, word::applicationEvents.iid,
                                                        std::string(info.name));
    else if (&info == &word::document)
        events_ =
            com::makeObject<RecordingEventSource>(state_, word::documentEvents.iid, std::string(info.name));
}

RecordingWord::~RecordingWord() {
    --state_->liveObjects;
}

com::HRESULT RecordingWord::QueryInterface(const com::Guid& iid, void** object) {
    // The class implements IConnectionPointContainer for every object, so those without events
    // must deny it here. The application's own interface is denied only when the test sets the
    // switch.
    bool refused = (iid == word::application.iid && &info_ == &word::application &&
                    state_->refuseApplicationInterface) ||
                   (iid == com::IConnectionPointContainer::iid && !events_);
    if (refused) {
        if (object)
            *object = nullptr;
        return com::E_NOINTERFACE;
    }
    return Implements::QueryInterface(iid, object);
}

// The id of the interface that this object plays gets the IDispatch pointer, so callers reach its
// members through Invoke.
void* RecordingWord::queryOther(const com::Guid& iid) {
    return iid == info_.iid ? static_cast<com::IDispatch*>(this) : nullptr;
}

// Only the one event interface of this object is offered. On success a new reference is made and
// detached, so the caller owns it and must release it; on refusal the out pointer stays null.
com::HRESULT RecordingWord::FindConnectionPoint(const com::Guid& iid, com::IConnectionPoint** point) {
    if (!point)
        return com::E_POINTER;
    *point = nullptr;
    com::Guid offered;
    if (!events_ || state_->refuseConnectionPoints ||
        com::failed(events_->GetConnectionInterface(&offered)) || offered != iid)
        return com::hresult(0x80040200); // CONNECT_E_NOCONNECTION
    *point = com::ComPtr<com::IConnectionPoint>(events_).detach();
    return com::S_OK;
}

// The first name is the member and the rest are argument names. The line is written before the
// table is searched, so a lookup that fails is in the journal as well.
com::HRESULT RecordingWord::GetIDsOfNames(const com::Guid&, std::span<const std::u16string> names, com::Lcid,
                                          std::span<com::DispId> ids) {
    std::string line = "lookup " + (names.empty() ? std::string() : com::utf8(names[0]));
    if (names.size() > 1) {
        std::vector<std::string> named;
        for (std::size_t i = 1; i < names.size(); ++i)
            named.push_back(com::utf8(names[i]));
        line += " [" + joined(named) + "]";
    }
    state_->journal.push_back(line);
    return com::lookUpNames(info_, names, ids);
}

com::HRESULT RecordingWord::Invoke(com::DispId id, const com::Guid&, com::Lcid, std::uint16_t flags,
                                   const com::DispParams& params, com::Variant* result,
                                   com::ExcepInfo* excepInfo, std::uint32_t*) {
    if (excepInfo)
        excepInfo->clear();
    // A closed Word and an unknown member id both return before the journal is written, so such
    // calls leave no line.
    if (state_->gone)
        return com::RPC_E_DISCONNECTED;
    const com::MemberInfo* member = info_.find(id);
    if (!member)
        return com::DISP_E_MEMBERNOTFOUND;

    // The arguments in declared order: positional first, then named in the
    // order the caller wrote them; the value of a put stands alone.
    const bool isPut = (flags & (com::DISPATCH_PROPERTYPUT | com::DISPATCH_PROPERTYPUTREF)) != 0;
    // A property put passes its value under a special named id that is no parameter index.
    // Counting no named arguments for a put keeps that id out of the index loop below and treats
    // the value as positional.
    const std::size_t namedCount = isPut ? 0 : params.namedIds.size();
    std::vector<std::string> described;
    // One slot per declared parameter, or more if more arguments came. Omitted arguments stay
    // null, which respond has to expect.
    std::vector<const com::Variant*> byIndex(std::max(member->parameterCount(), params.args.size()), nullptr);
    std::size_t index = 0;
    // COM stores arguments last to first, with the named ones at the front. For two positional and
    // one named argument the array is [named, second, first]; walking back from the end and
    // stopping one short visits first, then second.
    for (auto argument = params.args.rbegin(); argument != params.args.rend() - namedCount; ++argument) {
        described.push_back(describe(*argument));
        // The description keeps the "&" of a by-reference argument, while respond gets the value
        // behind it.
        byIndex[index++] = &argument->dereferenced();
    }
    // Named ids pair with the first entries of the array, also last to first, so counting down
    // restores the written order. The test before the decrement ends the loop at 0 without
    // wrapping the unsigned index.
    for (std::size_t i = namedCount; i-- > 0;) {
        const auto parameter = static_cast<std::size_t>(params.namedIds[i]);
        described.push_back(std::string(member->parameter(parameter)) + "=" + describe(params.args[i]));
        if (parameter < byIndex.size())
            byIndex[parameter] = &params.args[i].dereferenced();
    }
    // The key names the interface and the journal line names the object: a call on Range(1,2) is
    // journaled under that name but has the key "Range.Font". Failures and lastResultOf go by the
    // key.
    const std::string key = std::string(info_.name) + "." + std::string(member->name);
    state_->journal.push_back(name_ + "." + std::string(member->name) + " " + kindOf(flags) + "(" +
                              joined(described) + ")");

    // Calls are counted only when the member matches. With occurrence 2 the first call passes, the
    // second fails and the third passes again. The failing call is already in the journal.
    if (state_->failure && state_->failure->member == key &&
        ++state_->failure->seen == state_->failure->occurrence) {
        const std::u16string description = com::utf16(state_->failure->description);
        // The error is reported both ways COM allows, as the thread's error object and in the
        // caller's record, so either can be read.
        com::SetErrorInfo(com::ErrorInfo{info_.iid, u"Word", description});
        if (excepInfo) {
            excepInfo->source = u"Word";
            excepInfo->description = description;
            excepInfo->scode = com::E_FAIL;
        }
        return com::DISP_E_EXCEPTION;
    }
    com::Variant value = isPut ? com::Variant() : respond(key, byIndex);
    // The cast holds because respond makes Dispatch values only through child, which creates
    // RecordingWord objects. The serial must be read before the value is moved out below. A put or
    // a plain value records 0.
    state_->lastResultOf[key] =
        value.type() == com::VarType::Dispatch ? static_cast<RecordingWord*>(value.dispatch())->serial() : 0;
    if (result)
        *result = std::move(value);
    return com::S_OK;
}

// Nothing is cached: asking for the same member twice makes two objects with different serials, so
// a test can tell a fresh fetch from a kept object.
com::Variant RecordingWord::child(const com::InterfaceInfo& info, std::string name, std::u16string text) {
    return com::Variant(com::ComPtr<com::IDispatch>(
        com::makeObject<RecordingWord>(state_, info, std::move(name), std::move(text))));
}

com::Variant RecordingWord::respond(const std::string& member,
                                    const std::vector<const com::Variant*>& arguments) {
    auto argument = [&](std::size_t index) { return index < arguments.size() ? arguments[index] : nullptr; };
    if (auto found = objectResults().find(member); found != objectResults().end())
        return child(*found->second, std::string(found->second->name));
    if (member == "_Document.Range") {
        const com::Variant* start = argument(0);
        const com::Variant* end = argument(1);
        std::u16string text;
        // Bounds are clamped to the text, and an end before the start gives empty text. In "A
        // Picture of a picture", 2 and 9 give "Picture", and 20 and 99 give "re". The name keeps
        // the bounds as the caller sent them.
        if (start && end && start->type() == com::VarType::I4 && end->type() == com::VarType::I4) {
            const auto& whole = state_->documentText;
            const auto from =
                std::min<std::size_t>(static_cast<std::size_t>(std::max(start->i4(), 0)), whole.size());
            const auto to =
                std::min<std::size_t>(static_cast<std::size_t>(std::max(end->i4(), 0)), whole.size());
            text = whole.substr(from, to > from ? to - from : 0);
        } else if (start && end && start->isMissing() && end->isMissing()) {
            text = state_->documentText;
        }
        return child(word::range, rangeName(start, end), text);
    }
    if (member == "Selection.Range")
        return child(word::range, "Range(selection)");
    if (member == "Cell.Range")
        return child(word::range, "Range(cell)");
    if (member == "Range.Text")
        return com::Variant(text_);
    if (member == "_Application.CentimetersToPoints") {
        // Listed values win over the formula: 10 cm answers 283.5, where 72 points per 2.54 cm
        // would give about 283.46. The key must match the float exactly.
        const float centimetres = argument(0) ? argument(0)->r4() : 0.0f;
        if (auto known = state_->points.find(centimetres); known != state_->points.end())
            return com::Variant(known->second);
        return com::Variant(centimetres * 72.0f / 2.54f);
    }
    // A selector that is not in the map answers 0, and the lookup adds that entry to the shared
    // state. An omitted selector counts as -1.
    if (member == "_Document.ComputeStatistics")
        return com::Variant(state_->statistics[argument(0) ? argument(0)->i4() : -1]);
    if (member == "Find.Execute")
        return com::Variant(true);
    if (member == "Rows.Count")
        return com::Variant(state_->rowCount);
    if (member == "Columns.Count")
        return com::Variant(state_->columnCount);
    // Other members, such as Selection.Paste, succeed with an empty result, so a new scenario's
    // calls are journaled even when no answer is defined for them.
    return com::Variant();
}

// IDispatch and IConnectionPointContainer each bring an IUnknown base, so the conversion has to go
// through one of them.
com::ComPtr<com::IUnknown> makeRecordingApplication(std::shared_ptr<WordState> state) {
    return com::ComPtr<com::IUnknown>(static_cast<com::IDispatch*>(
        com::makeObject<RecordingWord>(state, word::application, "_Application").get()));
}

} // namespace scenariostest
