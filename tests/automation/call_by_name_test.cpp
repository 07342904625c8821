/*
 * Checks calls by name from both ends: what a call sends to an automation object, and what comes
 * back to the caller as a result or an Error. A RecordingDispatch plays the server, and the
 * assertions read the lookups and invocations it has recorded. A call takes the object out of the
 * variant, looks up the member and parameter names in one request, then invokes the member with
 * the arguments reversed. A refusal can come at either of the first two stages, and the tests tell
 * them apart by whether a lookup was recorded.
 */
#include "automation/call_by_name.h"
#include "automation/error.h"
#include "tests/support/recording_dispatch.h"

#include <gtest/gtest.h>

using namespace automation;
using testsupport::describe;
using testsupport::RecordingDispatch;

namespace {

constexpr std::uint16_t method = com::DISPATCH_METHOD;
constexpr std::uint16_t methodOrGet = com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET;

// A recorder behind the variant object, and a second, separate object in other that the members
// return. The handlers capture this and read other when they are called, so it may be filled after
// they are registered, but a Fixture must not be copied or moved.
struct Fixture {
    com::ComPtr<RecordingDispatch> recorder = com::makeObject<RecordingDispatch>();
    com::Variant object;
    com::Variant other;

    Fixture() {
        for (const char* name :
             {"Visible", "Size", "Add", "Selection", "Goto", "WorkSheets", "Cells", "Range", "Many"})
            recorder->member(name, [this](const testsupport::Invocation&) { return other; });
        object = com::Variant(com::ComPtr<com::IDispatch>(recorder.get()));
        // Not the recorder being called: arguments are kept in its record, and a recorder that
        // held itself there would never be freed.
        other = com::Variant(com::ComPtr<com::IDispatch>(com::makeObject<RecordingDispatch>().get()));
    }
};

struct CallCase {
    const char* label;
    std::function<void(Fixture&)> call;
    std::vector<std::string> names; // what reaches the name lookup
    std::string member;
    std::uint16_t flags;
    std::vector<std::string> args; // last-first, as they reach the call
    std::vector<com::DispId> namedIds;
    bool resultAsked;
};

TEST(CallByName, WhatReachesTheServer) {
    // The flags follow the shape of the call. A get with no arguments goes as method or property
    // get, as the name alone does not tell which it is; call and callWithResult with an argument
    // go as method alone, and an indexed get as property get alone. True travels as -1, the
    // automation value of a Boolean.
    const CallCase cases[] = {
        {"put of an integer",
         [](Fixture& f) { put(f.object, "Size", 12); },
         {"Size"},
         "Size",
         com::DISPATCH_PROPERTYPUT,
         {"I4:12"},
         {com::DISPID_PROPERTYPUT},
         false},
        {"put of a Boolean",
         [](Fixture& f) { put(f.object, "Visible", true); },
         {"Visible"},
         "Visible",
         com::DISPATCH_PROPERTYPUT,
         {"Bool:-1"},
         {com::DISPID_PROPERTYPUT},
         false},
        {"put of False",
         [](Fixture& f) { put(f.object, "Visible", false); },
         {"Visible"},
         "Visible",
         com::DISPATCH_PROPERTYPUT,
         {"Bool:0"},
         {com::DISPID_PROPERTYPUT},
         false},
        {"put of an object is by reference",
         [](Fixture& f) { put(f.object, "Range", f.other); },
         {"Range"},
         "Range",
         com::DISPATCH_PROPERTYPUTREF,
         {"Dispatch"},
         {com::DISPID_PROPERTYPUT},
         false},
        {"put of a text",
         [](Fixture& f) { put(f.object, "Range", "Текст:"); },
         {"Range"},
         "Range",
         com::DISPATCH_PROPERTYPUT,
         {"BStr:Текст:"},
         {com::DISPID_PROPERTYPUT},
         false},
        {"call without arguments and without a result",
         [](Fixture& f) { call(f.object, "Add"); },
         {"Add"},
         "Add",
         method,
         {},
         {},
         false},
        {"call without arguments with a result",
         [](Fixture& f) { get(f.object, "Selection"); },
         {"Selection"},
         "Selection",
         methodOrGet,
         {},
         {},
         true},
        {"call with arguments and a result stays a method",
         [](Fixture& f) { callWithResult(f.object, "Add", {1}); },
         {"Add"},
         "Add",
         method,
         {"I4:1"},
         {},
         true},
        {"positional arguments last-first",
         [](Fixture& f) {
             call(f.object, "Add", {1, "two", true});
         },
         {"Add"},
         "Add",
         method,
         {"Bool:-1", "BStr:two", "I4:1"},
         {},
         false},
        {"named arguments listed last-first",
         [](Fixture& f) {
             // The parameter names are looked up together with the member, after it and in
             // reversed order. The ids the recorder hands out, 100 for NumColumns up to 102 for
             // Range, therefore line up with the reversed arguments one by one.
             call(f.object, "Add", {named("Range", f.other), named("NumRows", 5), named("NumColumns", 3)});
         },
         {"Add", "NumColumns", "NumRows", "Range"},
         "Add",
         method,
         {"I4:3", "I4:5", "Dispatch"},
         {100, 101, 102},
         false},
        {"positional plus named",
         [](Fixture& f) {
             // Reversing the whole list puts the named arguments in front, where automation
             // expects them: Name and What take the first two places with ids 100 and 101, and the
             // positional "first" comes last without an id.
             call(f.object, "Goto", {"first", named("What", -1), named("Name", "klop")});
         },
         {"Goto", "Name", "What"},
         "Goto",
         method,
         {"BStr:klop", "I4:-1", "BStr:first"},
         {100, 101},
         false},
        {"automation values go as copies",
         [](Fixture& f) {
             call(f.object, "Add", {com::Variant(2.5), com::Variant::missing(), com::Variant()});
         },
         {"Add"},
         "Add",
         method,
         {"Empty", "Error:80020004", "R8:2.5"},
         {},
         false},
        {"indexed get",
         [](Fixture& f) { getIndexed(f.object, "WorkSheets", {1}); },
         {"WorkSheets"},
         "WorkSheets",
         com::DISPATCH_PROPERTYGET,
         {"I4:1"},
         {},
         true},
        {"indexed put: value, column, row",
         [](Fixture& f) {
             // The value belongs after the indexes, so reversed it comes first: value, then column
             // 5, then row 1. DISPID_PROPERTYPUT names that first place.
             putIndexed(f.object, "Cells", {1, 5}, "XX___1___XX");
         },
         {"Cells"},
         "Cells",
         com::DISPATCH_PROPERTYPUT,
         {"BStr:XX___1___XX", "I4:5", "I4:1"},
         {com::DISPID_PROPERTYPUT},
         false},
        {"an explicit method-or-get with arguments",
         [](Fixture& f) {
             Argument index(2);
             invoke(f.object, "Cells", CallKind::MethodOrGet, std::span(&index, 1), nullptr);
         },
         {"Cells"},
         "Cells",
         methodOrGet,
         {"I4:2"},
         {},
         false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        // A new one for each row, since the recorder adds to its lists and the checks below expect
        // exactly one entry in each.
        Fixture fixture;
        row.call(fixture);
        RecordingDispatch& recorder = *fixture.recorder;
        ASSERT_EQ(recorder.lookups.size(), 1u);
        EXPECT_EQ(recorder.lookups[0].names, row.names);
        EXPECT_EQ(recorder.lookups[0].locale, com::LOCALE_USER_DEFAULT);
        ASSERT_EQ(recorder.invocations.size(), 1u);
        const auto& invocation = recorder.invocations[0];
        EXPECT_EQ(invocation.member, row.member);
        EXPECT_EQ(invocation.locale, 0u);
        EXPECT_EQ(invocation.flags, row.flags);
        EXPECT_EQ(describe(invocation.args), row.args);
        EXPECT_EQ(invocation.namedIds, row.namedIds);
        EXPECT_EQ(invocation.resultAsked, row.resultAsked);
    }
}

TEST(CallByName, ResultIsTheServersValue) {
    Fixture fixture;
    com::Variant selection = get(fixture.object, "Selection");
    EXPECT_EQ(selection.dispatch(), fixture.other.dispatch());
}

TEST(CallByName, SixtyFourArgumentsAndNoMore) {
    Fixture fixture;
    std::vector<Argument> arguments;
    for (std::int32_t i = 1; i <= 64; ++i)
        arguments.emplace_back(i);
    invoke(fixture.object, "Many", CallKind::Call, arguments, nullptr);
    ASSERT_EQ(fixture.recorder->invocations.size(), 1u);
    const auto& args = fixture.recorder->invocations[0].args;
    ASSERT_EQ(args.size(), 64u);
    // Last-first again: 64, the argument added last, is at the front and 1 at the back.
    EXPECT_EQ(args.front().i4(), 64);
    EXPECT_EQ(args.back().i4(), 1);

    arguments.emplace_back(65);
    try {
        invoke(fixture.object, "Many", CallKind::Call, arguments, nullptr);
        FAIL() << "65 arguments were sent";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Dispatch methods do not support more than 64 parameters");
    }
    EXPECT_EQ(fixture.recorder->invocations.size(), 1u);
}

// Turns the outcome of a call into a text to compare. "(no error)" matches none of the expected
// messages, so a call that wrongly succeeds fails the comparison; an exception that is not an
// Error passes through to the test.
std::string messageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Error& error) {
        return error.what();
    }
    return "(no error)";
}

TEST(CallByName, Refusals) {
    Fixture fixture;
    com::Variant plain = com::Variant::fromUnknown(
        com::ComPtr<com::IUnknown>(com::makeObject<testsupport::PlainObject>().get()));
    struct Refusal {
        const char* label;
        std::function<void()> call;
        std::string message;
        std::size_t lookups; // how many reached the server
    };
    // The first two rows get as far as the name lookup, the others are turned down for the variant
    // itself. A value that holds no object is an invalid operation; an object reference that is
    // null or has no automation interface gets the other message.
    const Refusal refusals[] = {
        {"unknown name", [&] { get(fixture.object, "Nope"); },
         "Method 'Nope' not supported by automation object", 1},
        {"unknown named argument",
         [&] {
             // Leaves Colour unknown although Add itself is known; the message still names the
             // method, not the parameter. The setting stays for the rows below, which do not get
             // as far as a lookup.
             fixture.recorder->knownParameters({"Range"});
             call(fixture.object, "Add", {named("Colour", 1)});
         },
         "Method 'Add' not supported by automation object", 1},
        {"empty value", [&] { get(com::Variant(), "Selection"); }, "Invalid variant operation", 0},
        {"a number", [&] { get(com::Variant(12), "Selection"); }, "Invalid variant operation", 0},
        {"a text", [&] { get(com::Variant(u"Word"), "Selection"); }, "Invalid variant operation", 0},
        {"an object without automation", [&] { put(plain, "Visible", true); },
         "Variant does not reference an automation object", 0},
        {"a null automation object", [&] { get(com::Variant(com::ComPtr<com::IDispatch>()), "Selection"); },
         "Variant does not reference an automation object", 0},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.label);
        // Cleared because the expected count is per row. The invocations are left to add up, as
        // none of the rows may cause one.
        fixture.recorder->lookups.clear();
        EXPECT_EQ(messageOf(refusal.call), refusal.message);
        EXPECT_EQ(fixture.recorder->lookups.size(), refusal.lookups);
        EXPECT_TRUE(fixture.recorder->invocations.empty());
    }
}

TEST(CallByName, PlainReferenceToAnAutomationObjectIsCalled) {
    Fixture fixture;
    // Held as a plain IUnknown, so the put succeeds only if the object is asked for its automation
    // interface.
    com::Variant unknown = com::Variant::fromUnknown(com::ComPtr<com::IUnknown>(fixture.recorder.get()));
    put(unknown, "Visible", true);
    EXPECT_EQ(fixture.recorder->invocations.size(), 1u);
}

TEST(CallByName, ServerFailuresCarryTheDescription) {
    struct Failure {
        const char* label;
        std::function<com::Variant(const testsupport::Invocation&)> handler;
        std::string message;
        com::HRESULT code;
    };
    // The description is trimmed at its end first. If nothing is left, as with " . ", the system's
    // text for the code is used, and if there is none, the code in hex. The code itself reaches
    // the caller unchanged.
    const Failure failures[] = {
        {"description with trailing full stop and line end",
         [](const auto&) -> com::Variant {
             throw com::DispatchError(com::E_INVALIDARG, "The range is wrong.\r\n");
         },
         "The range is wrong", com::E_INVALIDARG},
        {"no description: the system's text",
         [](const auto&) -> com::Variant { throw com::DispatchError(com::DISP_E_TYPEMISMATCH, " . "); },
         "Type mismatch", com::DISP_E_TYPEMISMATCH},
        {"no description, no system text",
         [](const auto&) -> com::Variant { throw com::DispatchError(com::hresult(0x800A1234), ""); },
         "OLE error 800a1234", com::hresult(0x800A1234)},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.label);
        auto recorder = com::makeObject<RecordingDispatch>();
        recorder->member("Open", failure.handler);
        com::Variant object{com::ComPtr<com::IDispatch>(recorder.get())};
        try {
            call(object, "Open", {"x.doc"});
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), failure.message);
            EXPECT_EQ(error.code(), failure.code);
        }
    }
}

// A status that is not an exception: the call by name has no description.
class RefusingObject : public com::Implements<com::IDispatch> {
public:
    com::HRESULT GetIDsOfNames(const com::Guid&, std::span<const std::u16string>, com::Lcid,
                               std::span<com::DispId> ids) override {
        ids[0] = 7;
        return com::S_OK;
    }
    com::HRESULT Invoke(com::DispId, const com::Guid&, com::Lcid, std::uint16_t, const com::DispParams&,
                        com::Variant*, com::ExcepInfo*, std::uint32_t*) override {
        return com::RPC_S_SERVER_UNAVAILABLE;
    }
};

TEST(CallByName, FailingStatusWithoutExceptionInformation) {
    com::Variant object{com::ComPtr<com::IDispatch>(com::makeObject<RefusingObject>().get())};
    EXPECT_EQ(messageOf([&] { put(object, "Visible", true); }), "The RPC server is unavailable");
}

TEST(CallByName, ResultIsClearedBeforeTheCall) {
    Fixture fixture;
    auto earlier = com::makeObject<testsupport::PlainObject>();
    // Two references now, earlier and result. If invoke cleared result only after the call, the
    // handler would count 2 instead of 1.
    com::Variant result = com::Variant::fromUnknown(com::ComPtr<com::IUnknown>(earlier.get()));
    std::uint32_t countDuringCall = 0;
    fixture.recorder->member("Font", [&](const auto&) {
        countDuringCall = testsupport::referenceCount(earlier.get());
        return fixture.other;
    });
    invoke(fixture.object, "Font", CallKind::Call, {}, &result);
    EXPECT_EQ(countDuringCall, 1u) << "the earlier result was still held during the call";
    EXPECT_EQ(result.dispatch(), fixture.other.dispatch());
}

TEST(CallByName, ResultMayReplaceTheObjectCalledOn) {
    Fixture fixture;
    com::Variant value = fixture.object;
    fixture.object.clear();
    // Target and result are the same variant, and the result is cleared before the call, so invoke
    // has to take the object out of value first; otherwise there would be nothing left to call.
    invoke(value, "Selection", CallKind::Call, {}, &value);
    EXPECT_EQ(value.dispatch(), fixture.other.dispatch());
    EXPECT_EQ(fixture.recorder->invocations.size(), 1u);
}

} // namespace
