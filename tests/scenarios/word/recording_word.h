#pragma once

// A stand-in Word for call-order tests, served in-process through a class
// factory registered under Word's application class. Every object it hands
// out is typed by an interface of the Word object library, answers names
// from that table, and writes every call it receives into one journal:
//
//   lookup Selection                       a name lookup (named arguments
//   lookup Add [NumColumns, NumRows, Range] listed last-first, as sent)
//   _Application.Visible put(Bool:-1)      a call: target, member, kind and
//   Documents.Open method(&BStr:..., ...)  arguments in declared order, "&"
//   Tables.Add method(Range=Dispatch:...)  for by reference, Name= for named
//
// Range objects carry where they came from in their name: Range(15,35),
// Range(whole) for two omitted bounds, Range(empty) for two empty values,
// Range(selection), Range(cell).

#include "platform/com/connection_point.h"
#include "platform/com/dispatch.h"
#include "platform/com/member_table.h"
#include "tests/support/call_text.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace scenariostest {

using testsupport::describe;

// What the stand-in knows, does and has seen; shared by all its objects.
struct WordState {
    std::vector<std::string> journal;
    // "Advise _Application", "Unadvise _Document": the components' event
    // subscriptions, apart from the calls.
    std::vector<std::string> subscriptions;

    // The text of the open document, for Range(...).Text.
    std::u16string documentText = u"A Picture of a picture";
    // ComputeStatistics by selector.
    std::map<std::int32_t, std::int32_t> statistics = {{0, 11}, {2, 4}, {3, 52}, {5, 63}};
    std::int32_t rowCount = 10;
    std::int32_t columnCount = 6;

    // A call that fails: the `occurrence`-th call of `member`
    // ("_Document.ComputeStatistics"), with Word's description.
    struct Failure {
        std::string member;
        int occurrence = 1;
        std::string description;
        int seen = 0;
    };
    std::optional<Failure> failure;

    // Refusals of the application object.
    bool refuseApplicationInterface = false;
    bool refuseConnectionPoints = false;

    // The user closed Word: every call fails as a call to a server that is
    // gone does.
    bool gone = false;

    // CentimetersToPoints answers, by centimetres.
    std::map<float, float> points = {{10.0f, 283.5f}, {2.0f, 56.75f}, {2.5f, 70.875f}};

    // Objects alive now: zero once every reference has been released.
    int liveObjects = 0;
    int objectsMade = 0;
    // The serial of the object the latest call of a member returned.
    std::map<std::string, int> lastResultOf;
    // Lookups and calls, for the counts of calls by name.
    int lookupCount() const;
};

// One object of the stand-in.
class RecordingWord : public com::Implements<com::IDispatch, com::IConnectionPointContainer>,
                      public testsupport::NamedObject {
public:
    RecordingWord(std::shared_ptr<WordState> state, const com::InterfaceInfo& info, std::string name,
                  std::u16string text = {});
    ~RecordingWord() override;

    const std::string& name() const override { return name_; }
    int serial() const { return serial_; }

    com::HRESULT QueryInterface(const com::Guid& iid, void** object) override;
    com::HRESULT GetIDsOfNames(const com::Guid& riid, std::span<const std::u16string> names, com::Lcid lcid,
                               std::span<com::DispId> ids) override;
    com::HRESULT Invoke(com::DispId member, const com::Guid& riid, com::Lcid lcid, std::uint16_t flags,
                        const com::DispParams& params, com::Variant* result, com::ExcepInfo* excepInfo,
                        std::uint32_t* argumentError) override;
    com::HRESULT FindConnectionPoint(const com::Guid& iid, com::IConnectionPoint** point) override;

protected:
    void* queryOther(const com::Guid& iid) override;

private:
    com::Variant respond(const std::string& member, const std::vector<const com::Variant*>& arguments);
    com::Variant child(const com::InterfaceInfo& info, std::string name, std::u16string text = {});

    std::shared_ptr<WordState> state_;
    const com::InterfaceInfo& info_;
    std::string name_;
    std::u16string text_;
    int serial_;
    com::ComPtr<com::IConnectionPoint> events_;
};

// The stand-in's application object.
com::ComPtr<com::IUnknown> makeRecordingApplication(std::shared_ptr<WordState> state);

} // namespace scenariostest
