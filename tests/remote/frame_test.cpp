/*
 * Tests the codec that turns messages into frames and back, without a real connection. roundTrip
 * encodes a message, checks the header and decodes the body, so each test only compares fields.
 * NumberedObjects replaces the object marshaler and counts references made and taken back, which
 * shows whether a failed encoding cleans up after itself.
 */
#include "platform/com/frame.h"

#include <gtest/gtest.h>

namespace com::wire {
namespace {

// Objects as plain numbers, for the codec alone.
class NumberedObjects final : public ObjectMarshaler {
public:
    // Numbers start at 1, and the counter doubles as the count of exports that the tests check.
    ObjectRef exportObject(IUnknown*) override { return {Owner::Sender, ++exported, 0}; }
    void abandonExport(const ObjectRef&) override { ++abandoned; }
    // A reference owned by the sender becomes an empty Variant. One owned by the receiver would
    // have to be known here, and since this class keeps no objects it is refused.
    Variant importObject(const ObjectRef& ref, VarType) override {
        if (ref.owner == Owner::Receiver)
            throw FrameError("unknown object");
        return Variant();
    }
    std::uint64_t exported = 0;
    int abandoned = 0;
};

class Object final : public Implements<IUnknown> {};

Message roundTrip(const Message& message, NumberedObjects& objects) {
    std::vector<std::uint8_t> frame = encodeFrame(message, 7, objects);
    FrameHeader header = decodeHeader(frame);
    EXPECT_EQ(header.callId, 7u);
    // The length in the header covers the body alone, without the header's own bytes.
    EXPECT_EQ(header.bodyLength, frame.size() - HEADER_BYTES);
    return decodeBody(header, std::span(frame).subspan(HEADER_BYTES), objects);
}

TEST(FrameTest, EveryKindOfMessageDecodesAsItWasEncoded) {
    NumberedObjects objects;
    Invoke call;
    call.object = 3;
    call.iid = IDispatch::iid;
    // A negative member id shows that the sign survives the trip.
    call.member = -4;
    call.lcid = 0x409;
    call.flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
    call.options = WANTS_RESULT | WANTS_EXCEPTION;
    call.args = {Variant(u"a"), Variant(2)};
    // One flag for each entry of args, in the same order.
    call.byRef = {true, false};
    call.namedIds = {1};
    auto decoded = std::get<Invoke>(roundTrip(call, objects));
    EXPECT_EQ(decoded.object, 3u);
    EXPECT_EQ(decoded.member, -4);
    EXPECT_EQ(decoded.lcid, 0x409u);
    EXPECT_EQ(decoded.flags, call.flags);
    EXPECT_EQ(decoded.options, call.options);
    EXPECT_EQ(decoded.args, call.args);
    EXPECT_EQ(decoded.byRef, call.byRef);
    EXPECT_EQ(decoded.namedIds, call.namedIds);

    InvokeReply answer;
    answer.status = DISP_E_EXCEPTION;
    answer.changed = {{0, Variant(u"changed")}};
    answer.exception = ExcepInfo{0, u"Source", u"Description", E_FAIL};
    answer.errorInfo = ErrorInfo{IDispatch::iid, u"Source", u"Description"};
    answer.argumentError = 2;
    auto reply = std::get<InvokeReply>(roundTrip(answer, objects));
    EXPECT_EQ(reply.status, DISP_E_EXCEPTION);
    ASSERT_EQ(reply.changed.size(), 1u);
    EXPECT_EQ(reply.changed[0].value, Variant(u"changed"));
    // Both are optional and are dereferenced below, so the test stops here if either was lost.
    ASSERT_TRUE(reply.exception && reply.errorInfo);
    EXPECT_EQ(reply.exception->description, u"Description");
    EXPECT_EQ(reply.exception->scode, E_FAIL);
    EXPECT_EQ(reply.errorInfo->source, u"Source");
    EXPECT_EQ(reply.argumentError, 2u);

    auto lookup = std::get<Lookup>(roundTrip(Lookup{5, IDispatch::iid, 0, {u"Add", u"Range"}}, objects));
    EXPECT_EQ(lookup.names, (std::vector<std::u16string>{u"Add", u"Range"}));
    EXPECT_EQ(std::get<Release>(roundTrip(Release{9, 4}, objects)).count, 4u);
    EXPECT_EQ(std::get<QueryReply>(roundTrip(QueryReply{S_OK, Shape::Dispatch}, objects)).shape,
              Shape::Dispatch);
}

TEST(FrameTest, AValueThatCannotTravelTakesBackTheReferencesItMade) {
    NumberedObjects objects;
    Variant target(1);
    SafeArray array({{0, 2}});
    array.elements()[0] = Variant(ComPtr<IDispatch>());
    array.elements()[0] = Variant::fromUnknown(ComPtr<IUnknown>(makeObject<Object>()));
    // The first element can be exported, but this reference to a variable cannot travel, so
    // encoding fails when one export has already been made.
    array.elements()[1] = Variant::byRef(&target);
    InvokeReply answer;
    answer.result = Variant(std::move(array));
    try {
        encodeFrame(answer, 1, objects);
        FAIL() << "a reference inside an array was encoded";
    } catch (const FrameError& error) {
        EXPECT_EQ(error.status(), DISP_E_BADVARTYPE);
    }
    // One export made and one abandoned: the failed frame leaves no reference behind.
    EXPECT_EQ(objects.exported, 1u);
    EXPECT_EQ(objects.abandoned, 1);
}

TEST(FrameTest, AHeaderOfAnotherVersionOrTooLargeIsRefused) {
    std::vector<std::uint8_t> frame = {0, 0, 0, 0, 2, 0, 1, 0, 0, 0, 0, 0};
    EXPECT_THROW(decodeHeader(frame), FrameError);
    frame = {0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 1, 0, 0, 0, 0, 0};
    EXPECT_THROW(decodeHeader(frame), FrameError);
    // A header cut short raises the same exception type.
    frame.resize(6);
    EXPECT_THROW(decodeHeader(frame), FrameError);
}

} // namespace
} // namespace com::wire
