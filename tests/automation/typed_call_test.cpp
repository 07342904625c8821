/*
 * Checks calls made by member id, and how a failed status turns into an Error. checkStatus takes
 * the description from one of two places: the exception information when the status is
 * DISP_E_EXCEPTION, else the error information a server leaves outside the call. That second place
 * is state shared by successive calls, so nothing in it may survive from one call to the next, and
 * two tests watch for leftovers. The typed calls themselves are checked for flags, argument order
 * and the way a server's failure reaches the caller.
 */
#include "automation/error.h"
#include "automation/typed_call.h"
#include "platform/com/error_info.h"
#include "tests/support/recording_dispatch.h"

#include <gtest/gtest.h>

using namespace automation;
using testsupport::describe;
using testsupport::RecordingDispatch;

namespace {

struct StatusCase {
    const char* label;
    com::HRESULT status;
    // Empty means that checkStatus is given a null pointer, not a blank structure.
    std::optional<com::ExcepInfo> excepInfo;
    std::optional<std::u16string> errorInfo; // the description the server left
    std::string message;
    com::HRESULT code;
};

TEST(TypedCall, FailuresAndTheirMessages) {
    // The first row has both sources filled, and the exception information wins: its code 800A1436
    // also replaces the status. In the row where that code is S_OK there is no failure to take
    // over, so DISP_E_EXCEPTION itself stays and gives "Exception occurred".
    const StatusCase cases[] = {
        {"exception: code and description from the exception information", com::DISP_E_EXCEPTION,
         com::ExcepInfo{0, u"Word", u"This file could not be found. ", com::hresult(0x800A1436)},
         u"another description", "This file could not be found", com::hresult(0x800A1436)},
        {"exception without a description: the system's text for its code", com::DISP_E_EXCEPTION,
         com::ExcepInfo{0, u"Word", u"", com::E_NOINTERFACE}, std::nullopt, "Interface not supported",
         com::E_NOINTERFACE},
        {"exception without a code", com::DISP_E_EXCEPTION, com::ExcepInfo{0, u"", u"", com::S_OK},
         std::nullopt, "Exception occurred", com::DISP_E_EXCEPTION},
        {"other status: description from the error information", com::E_INVALIDARG, com::ExcepInfo{},
         u"The requested member of the collection does not exist.",
         "The requested member of the collection does not exist", com::E_INVALIDARG},
        {"other status, no error information, a system text", com::RPC_S_SERVER_UNAVAILABLE, com::ExcepInfo{},
         std::nullopt, "The RPC server is unavailable", com::RPC_S_SERVER_UNAVAILABLE},
        {"other status, no error information, no system text", com::hresult(0x80041234), std::nullopt,
         std::nullopt, "OLE error 80041234", com::hresult(0x80041234)},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        // Set or emptied for each row, so that a description from the row before cannot supply the
        // message.
        if (row.errorInfo)
            com::SetErrorInfo(com::ErrorInfo{com::IID_NULL, u"Word", *row.errorInfo});
        else
            com::SetErrorInfo(std::nullopt);
        try {
            checkStatus(row.status, row.excepInfo ? &*row.excepInfo : nullptr);
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), row.message);
            EXPECT_EQ(error.code(), row.code);
        }
        // Holds for the first row too, where the error information is not used but must still go.
        EXPECT_FALSE(com::GetErrorInfo()) << "the error information was left for the next call";
    }
}

TEST(TypedCall, SuccessRaisesNothing) {
    EXPECT_NO_THROW(checkStatus(com::S_OK, nullptr));
    // S_FALSE is not zero, yet it is a success code, so a comparison with S_OK alone would be too
    // strict.
    EXPECT_NO_THROW(checkStatus(com::S_FALSE, nullptr));
}

TEST(TypedCall, LaysOutArgumentsLastFirst) {
    auto recorder = com::makeObject<RecordingDispatch>();
    recorder->member("Item", [](const auto&) { return com::Variant(u"Sheet1"); })
        .member("Cells")
        .member("Range");
    // Has to outlive the calls and the checks below, because a by-reference argument holds only
    // its address.
    com::Variant kept(3);
    // Another object: one the recorder held in its own record would never be freed.
    com::Variant object(com::ComPtr<com::IDispatch>(com::makeObject<RecordingDispatch>().get()));

    EXPECT_EQ(typedGet(*recorder, 1, {com::Variant(1), com::Variant::byRef(&kept)}).string(), u"Sheet1");
    typedMethod(*recorder, 2);
    // The value goes in front of the reversed indexes: x, then 6, then 5.
    typedPut(*recorder, 2, com::Variant(u"x"), {com::Variant(5), com::Variant(6)});
    typedPutRef(*recorder, 3, object);

    const auto& calls = recorder->invocations;
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].flags, com::DISPATCH_PROPERTYGET);
    EXPECT_EQ(describe(calls[0].args), (std::vector<std::string>{"&I4:3", "I4:1"}));
    // The same address, not a copy, so that a server could write back into kept.
    EXPECT_EQ(calls[0].args[0].reference(), &kept);
    EXPECT_TRUE(calls[0].namedIds.empty());
    EXPECT_EQ(calls[0].locale, 0u);
    EXPECT_EQ(calls[1].flags, com::DISPATCH_METHOD);
    EXPECT_TRUE(calls[1].args.empty());
    EXPECT_EQ(calls[2].flags, com::DISPATCH_PROPERTYPUT);
    EXPECT_EQ(describe(calls[2].args), (std::vector<std::string>{"BStr:x", "I4:6", "I4:5"}));
    EXPECT_EQ(calls[2].namedIds, std::vector<com::DispId>{com::DISPID_PROPERTYPUT});
    EXPECT_FALSE(calls[2].resultAsked);
    EXPECT_EQ(calls[3].flags, com::DISPATCH_PROPERTYPUTREF);
}

// Fails with a bare status, leaving no error information of its own.
class BareFailure : public com::Implements<com::IDispatch> {
public:
    // Fails with another code than Invoke, so the text for E_FAIL in the test below shows that the
    // status of Invoke was the one reported.
    com::HRESULT GetIDsOfNames(const com::Guid&, std::span<const std::u16string>, com::Lcid,
                               std::span<com::DispId>) override {
        return com::E_NOTIMPL;
    }
    com::HRESULT Invoke(com::DispId, const com::Guid&, com::Lcid, std::uint16_t, const com::DispParams&,
                        com::Variant*, com::ExcepInfo*, std::uint32_t*) override {
        return com::E_FAIL;
    }
};

TEST(TypedCall, ErrorInformationOfAnEarlierCallIsNotTaken) {
    auto object = com::makeObject<BareFailure>();
    // Stands for what an earlier call left behind. typedMethod has to discard it before invoking,
    // or its text would be taken for the new failure, for which the object supplies none.
    com::SetErrorInfo(com::ErrorInfo{com::IID_NULL, u"Word", u"An old failure"});
    try {
        typedMethod(*object, 1);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Unspecified error");
    }
}

TEST(TypedCall, ServerDescriptionReachesTheCaller) {
    auto recorder = com::makeObject<RecordingDispatch>();
    recorder->member("Open", [](const auto&) -> com::Variant {
        // The description loses its full stop on the way to the caller; the code arrives as
        // thrown.
        throw com::DispatchError(com::hresult(0x800A1066), "Command failed.");
    });
    try {
        typedMethod(*recorder, 1, {com::Variant(u"missing.doc")});
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Command failed");
        EXPECT_EQ(error.code(), com::hresult(0x800A1066));
    }
}

} // namespace
