/*
 * Sends values, objects, errors and events to a test server in another process and checks what
 * comes back. The fixture starts that server and holds one object on it, and each test drives the
 * object through late-bound calls by member id. One table of sample values feeds both the
 * argument-and-result test and the by-reference test, with a bitwise comparison to judge the
 * outcome. Later tests turn the direction round: the client lends its own object to the server,
 * which hands it back, notifies it or calls it during a call. Tests that provoke a failure often
 * end by reading the object's name, to show that the connection still serves.
 */
#include "platform/com/apartment.h"
#include "platform/com/connection_point.h"
#include "platform/com/error_info.h"
#include "platform/com/local_server.h"
#include "platform/com/text.h"
#include "tests/platform/com/remote/remote_fixture.h"
#include "tests/platform/com/remote/test_model.h"

#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <poll.h>
#include <unistd.h>

namespace quenlow::testserver {
namespace {

using com::Variant;

// Equal values, NaN equal to NaN of the same bits and objects by identity.
bool sameValue(const Variant& left, const Variant& right) {
    // Kinds must agree before anything is read, so a 16-bit 1 and a 32-bit 1 count as different
    // even though the numbers are equal.
    if (left.type() != right.type())
        return false;
    // Floating-point kinds are compared by their bits because == would mislead both ways: it calls
    // -0.0 equal to 0.0, which would hide a lost sign, and a NaN unequal to itself, which would
    // fail a faithful copy.
    switch (left.type()) {
    case com::VarType::R4:
        return std::bit_cast<std::uint32_t>(left.r4()) == std::bit_cast<std::uint32_t>(right.r4());
    case com::VarType::R8:
        return std::bit_cast<std::uint64_t>(left.r8()) == std::bit_cast<std::uint64_t>(right.r8());
    case com::VarType::Date:
        return std::bit_cast<std::uint64_t>(left.date()) == std::bit_cast<std::uint64_t>(right.date());
    default:
        break;
    }
    if (left.holdsArray()) {
        // Bounds are compared as well as the count, since an array of 2 by 3 and one of 3 by 2
        // both hold six cells.
        const auto& a = left.array();
        const auto& b = right.array();
        if (a.bounds() != b.bounds() || a.count() != b.count())
            return false;
        // The doubles are compared as raw bytes for the same reason as single ones above. The
        // count is tested first because an empty array may have no storage, and memcmp must not be
        // given a null pointer even for zero bytes.
        if (left.isArrayOfDoubles())
            return a.count() == 0 ||
                   std::memcmp(a.doubles().data(), b.doubles().data(), a.count() * sizeof(double)) == 0;
        // The loop below indexes both arrays by the size of the first, so the sizes have to match
        // before it starts. Each element goes back through this function, which lets nested arrays
        // and NaNs inside arrays compare properly.
        if (a.elements().size() != b.elements().size())
            return false;
        for (std::size_t i = 0; i < a.elements().size(); ++i)
            if (!sameValue(a.elements()[i], b.elements()[i]))
                return false;
        return true;
    }
    return left == right;
}

// Builds an array value from bounds, each a lower bound followed by a count, and fills its cells
// in storage order. {{5, 2}, {-2, 3}} has 2 * 3 = 6 cells, with first indexes 5 to 6 and second
// indexes -2 to 0.
Variant array(std::vector<com::ArrayBound> bounds, std::vector<Variant> elements) {
    com::SafeArray made(std::move(bounds));
    // Stops at the shorter of the two lists: surplus elements are dropped, and cells without an
    // element stay as the array made them.
    for (std::size_t i = 0; i < elements.size() && i < made.elements().size(); ++i)
        made.elements()[i] = std::move(elements[i]);
    return Variant(std::move(made));
}

// The label is what a failing test prints through SCOPED_TRACE, as the value itself may be
// unprintable.
struct ValueCase {
    const char* label;
    Variant value;
};

std::vector<ValueCase> valueCases() {
    // Rows sit at the edges where an encoding is likely to slip: lowest integers, signed zero,
    // lower bounds below zero, and arrays with no dimensions or no cells, such as 0 * 4 = 0. The
    // string with a NUL is given its length, 4, because a constructor without one would stop after
    // the first letter.
    return {
        {"empty", Variant()},
        {"null", Variant::null()},
        {"16-bit integer", Variant::fromI2(-32768)},
        {"32-bit integer", Variant(std::numeric_limits<std::int32_t>::min())},
        {"single", Variant(1.5f)},
        {"single NaN", Variant(std::numeric_limits<float>::quiet_NaN())},
        {"single minus infinity", Variant(-std::numeric_limits<float>::infinity())},
        {"double", Variant(3.141592653589793)},
        {"double NaN", Variant(std::numeric_limits<double>::quiet_NaN())},
        {"double infinity", Variant(std::numeric_limits<double>::infinity())},
        {"double minus zero", Variant(-0.0)},
        {"currency", Variant::fromCurrency(-922337203685477580)},
        {"date", Variant::fromDate(45000.25)},
        {"true", Variant(true)},
        {"false", Variant(false)},
        {"empty string", Variant(u"")},
        {"string beyond the BMP", Variant(u"Текст: \U0001F600 \u00e9")},
        {"string with a NUL and a lone surrogate", Variant(std::u16string(u"a\0b\xD800", 4))},
        {"omitted-argument marker", Variant::missing()},
        {"error value", Variant::fromError(com::hresult(0x800A07D7))},
        {"one-dimensional array from -3", array({{-3, 3}}, {Variant(1), Variant(u"two"), Variant(3.0)})},
        {"two-dimensional array from (5, -2)",
         array({{5, 2}, {-2, 3}},
               {Variant(1), Variant(2), Variant(3), Variant(u"x"), Variant(true), Variant()})},
        {"nested arrays",
         array({{1, 2}}, {array({{0, 1}}, {array({{7, 1}}, {Variant(u"deep")})}), Variant(2)})},
        {"array without dimensions", Variant(com::SafeArray())},
        {"array with an empty dimension", array({{1, 0}, {1, 4}}, {})},
        {"array of doubles from (0, -1)",
         Variant(com::SafeArray::ofDoubles({{0, 2}, {-1, 2}},
                                           {1.5, -0.0, std::numeric_limits<double>::quiet_NaN(),
                                            std::numeric_limits<double>::infinity()}))},
        {"empty array of doubles", Variant(com::SafeArray::ofDoubles({{1, 0}}, {}))},
        {"array of doubles inside an array of values",
         array({{1, 2}}, {Variant(com::SafeArray::ofDoubles({{1, 3}}, {1, 2, 3})), Variant(u"beside")})},
    };
}

// Gives each test a fresh server object. A fatal failure in SetUp keeps the test body from
// running, so the bodies use server_ without checking it.
class MarshalingTest : public RemoteFixture {
protected:
    void SetUp() override {
        RemoteFixture::SetUp();
        server_ = createServer();
        ASSERT_TRUE(server_);
        // Were the object to live in this process, the calls could succeed without any value
        // crossing a process boundary, and the tests would prove nothing.
        ASSERT_NE(servers_.back(), ::getpid()) << "a server of its own";
    }
    void TearDown() override {
        // The reference is dropped before the base class tears down what the connection rests on.
        server_ = nullptr;
        RemoteFixture::TearDown();
    }
    com::ComPtr<com::IDispatch> server_;
};

TEST_F(MarshalingTest, EveryKindOfValueGoesOutAndComesBack) {
    for (const auto& row : valueCases()) {
        SCOPED_TRACE(row.label);
        // One echo carries the value both ways, as an argument out and as a result back.
        Variant echoed = call(server_.get(), member::Echo, {row.value});
        EXPECT_TRUE(sameValue(echoed, row.value)) << com::typeName(echoed.type());
        // Kept by the server and read back later.
        ASSERT_EQ(put(server_.get(), member::Value, row.value), com::S_OK);
        EXPECT_TRUE(sameValue(get(server_.get(), member::Value), row.value));
    }
}

// A matrix of numbers crosses as an array of doubles, in one call and in
// the order its first index varies fastest.
TEST_F(MarshalingTest, AnArrayOfDoublesCrossesWhole) {
    // Asks for 4 by 3 numbers, both indexes from 1. The cell at storage position i holds i + 0.5,
    // so a cell that is lost, moved or rounded shows up.
    Variant numbers = call(server_.get(), member::Numbers, {Variant(4), Variant(3)});
    ASSERT_TRUE(numbers.isArrayOfDoubles()) << com::typeName(numbers.type());
    const com::SafeArray& array = numbers.array();
    ASSERT_EQ(array.bounds(), (std::vector<com::ArrayBound>{{1, 4}, {1, 3}}));
    ASSERT_EQ(array.doubles().size(), 12u);
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(array.doubles()[i], static_cast<double>(i) + 0.5);
    // With the first index varying fastest, cell (4, 3) lies at (4 - 1) + (3 - 1) * 4 = 11, the
    // last of the twelve, and so holds 11.5.
    const std::int32_t lastCell[] = {4, 3};
    EXPECT_EQ(array.valueAt(*array.offsetOf(lastCell)), Variant(11.5));
}

TEST_F(MarshalingTest, ByReferenceArgumentsComeBackAsTheServerChangedThem) {
    for (const auto& row : valueCases()) {
        SCOPED_TRACE(row.label);
        // Starts with a text that no row of the table contains, so a reference that was never
        // written back cannot pass for a changed one.
        Variant target(u"before");
        com::DispParams params;
        params.args = {row.value, Variant::byRef(&target)}; // last first: With, then Target
        ASSERT_EQ(server_->Invoke(member::Replace, com::IID_NULL, 0, com::DISPATCH_METHOD, params, nullptr,
                                  nullptr, nullptr),
                  com::S_OK);
        EXPECT_TRUE(sameValue(target, row.value));
    }
    // A by-reference argument the server leaves alone comes back as it was.
    Variant untouched(u"kept");
    com::DispParams params;
    // The argument is a reference, yet the echoed result must be the plain text it refers to.
    params.args = {Variant::byRef(&untouched)};
    Variant result;
    ASSERT_EQ(server_->Invoke(member::Echo, com::IID_NULL, 0, com::DISPATCH_METHOD, params, &result, nullptr,
                              nullptr),
              com::S_OK);
    EXPECT_EQ(untouched, Variant(u"kept"));
    EXPECT_EQ(result, Variant(u"kept"));
}

TEST_F(MarshalingTest, AnObjectSentBackToItsOwnerArrivesAsTheOriginal) {
    // The client's own object comes back as the very same pointer.
    auto sink = com::makeObject<TestSink>();
    // The sink goes out as an object of this process. On its return the marshaling has to
    // recognise it and give back the local pointer, not a proxy that leads back to this process.
    Variant mine(com::ComPtr<com::IDispatch>(sink.get()));
    Variant back = call(server_.get(), member::Echo, {mine});
    EXPECT_EQ(back.dispatch(), static_cast<com::IDispatch*>(sink.get()));

    // The server's object, passed back, is its own original to it.
    Variant child = call(server_.get(), member::Child);
    ASSERT_NE(child.dispatch(), nullptr);
    // The server itself compares the two arguments, so this shows what the references became on
    // its side. The second child below guards against a comparison that answers true for any pair.
    EXPECT_EQ(call(server_.get(), member::Same, {child, child}), Variant(true));
    Variant other = call(server_.get(), member::Child);
    EXPECT_EQ(call(server_.get(), member::Same, {child, other}), Variant(false));

    // Handed out twice, it is one proxy on this side.
    ASSERT_EQ(invoke(server_.get(), member::Hold, com::DISPATCH_METHOD, {child}), com::S_OK);
    Variant held = get(server_.get(), member::Held);
    // COM defines identity by IUnknown alone: two references mean one object exactly when asking
    // each for IUnknown gives the same pointer. Other interface pointers of one object may differ.
    com::ComPtr<com::IUnknown> first, second;
    child.dispatch()->QueryInterface(com::IUnknown::iid, first.putVoid());
    held.dispatch()->QueryInterface(com::IUnknown::iid, second.putVoid());
    EXPECT_EQ(first, second);
}

TEST_F(MarshalingTest, QueryInterfaceAsksTheOwner) {
    com::ComPtr<com::IUnknown> typed;
    ASSERT_EQ(server_->QueryInterface(TEST_OBJECT_IID, typed.putVoid()), com::S_OK);
    // The pointer was stored as IUnknown but was fetched for TEST_OBJECT_IID. Going through void*
    // takes the address as it is, without the adjustment a direct cast between related classes
    // might make.
    auto* dispatch = static_cast<com::IDispatch*>(static_cast<void*>(typed.get()));
    EXPECT_EQ(get(dispatch, member::Name), Variant(u"Quenlow"));

    com::ComPtr<com::IUnknown> refused;
    // No interface of the server has this id, so the refusal has to be its answer, and the output
    // pointer must stay empty.
    com::HRESULT hr =
        server_->QueryInterface(com::guid("{11111111-2222-3333-4444-555555555555}"), refused.putVoid());
    EXPECT_EQ(hr, com::E_NOINTERFACE);
    EXPECT_EQ(com::systemMessage(hr), "Interface not supported");
    EXPECT_FALSE(refused);

    auto container = server_.query<com::IConnectionPointContainer>();
    EXPECT_TRUE(container);
    EXPECT_FALSE(server_.query<com::IClassFactory>());
}

TEST_F(MarshalingTest, ErrorAndExceptionInformationCrossIntact) {
    // The status travels as a 32-bit integer argument, hence the casts to std::int32_t below.
    // invoke() takes arguments in declared order, status first, unlike a hand-built DispParams.
    const com::HRESULT status = com::hresult(0x800A1234);
    com::Variant result;
    com::ExcepInfo exception;
    com::HRESULT hr = invoke(server_.get(), member::Fail, com::DISPATCH_METHOD,
                             {Variant(static_cast<std::int32_t>(status)), Variant(u"The widget is broken.")},
                             &result, &exception);
    // With a place for exception details, the call returns the general DISP_E_EXCEPTION and the
    // server's own status moves into scode.
    EXPECT_EQ(hr, com::DISP_E_EXCEPTION);
    EXPECT_EQ(exception.scode, status);
    EXPECT_EQ(exception.source, u"TestServer");
    EXPECT_EQ(exception.description, u"The widget is broken.");

    // Without exception information, as a typed call makes it: the status
    // itself, and the description in the error information.
    hr = invoke(server_.get(), member::Fail, com::DISPATCH_METHOD,
                {Variant(static_cast<std::int32_t>(status)), Variant(u"Typed failure")});
    EXPECT_EQ(hr, status);
    auto info = com::GetErrorInfo();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->description, u"Typed failure");
    EXPECT_EQ(info->source, u"TestServer");
    // The interface id says which interface raised the error, so it must be the server object's
    // own and not a general one.
    EXPECT_EQ(info->interfaceId, TEST_OBJECT_IID);

    // A call that succeeds leaves no stale information behind.
    call(server_.get(), member::Name);
    EXPECT_FALSE(com::GetErrorInfo().has_value());
}

TEST_F(MarshalingTest, NamesAreLookedUpByTheOwner) {
    // The first name is the member and the rest are its arguments. Case is ignored, and an
    // argument's id is its position: STATUS gives 0 and description gives 1, though they are asked
    // for in the other order.
    std::u16string names[] = {u"fAIL", u"description", u"STATUS"};
    com::DispId ids[3];
    EXPECT_EQ(server_->GetIDsOfNames(com::IID_NULL, names, 0, ids), com::S_OK);
    EXPECT_EQ(ids[0], member::Fail);
    EXPECT_EQ(ids[1], 1);
    EXPECT_EQ(ids[2], 0);
    std::u16string unknown[] = {u"NoSuchMember"};
    EXPECT_EQ(server_->GetIDsOfNames(com::IID_NULL, unknown, 0, std::span(ids, 1)), com::DISP_E_UNKNOWNNAME);
    // The slot still held the id of Fail from the look-up above, so this proves that a failed
    // look-up overwrites it.
    EXPECT_EQ(ids[0], com::DISPID_UNKNOWN);
}

TEST_F(MarshalingTest, EventsReachTheSinkAndStopAfterUnadvise) {
    auto container = server_.query<com::IConnectionPointContainer>();
    ASSERT_TRUE(container);
    com::ComPtr<com::IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(TEST_EVENTS_IID, point.put()), com::S_OK);
    com::Guid connectionInterface;
    EXPECT_EQ(point->GetConnectionInterface(&connectionInterface), com::S_OK);
    EXPECT_EQ(connectionInterface, TEST_EVENTS_IID);

    auto sink = com::makeObject<TestSink>();
    std::uint32_t cookie = 0;
    // The cookie identifies this one subscription and is the only key by which Unadvise can end
    // it.
    ASSERT_EQ(point->Advise(static_cast<com::IDispatch*>(sink.get()), &cookie), com::S_OK);
    call(server_.get(), member::Fire, {Variant(42)});
    call(server_.get(), member::Fire, {Variant(u"second")});
    // Notifications are one-way, but they travel before the call's reply.
    ASSERT_EQ(sink->notifications().size(), 2u);
    EXPECT_EQ(sink->notifications()[0], Variant(42));
    EXPECT_EQ(sink->notifications()[1], Variant(u"second"));

    EXPECT_EQ(point->Unadvise(cookie), com::S_OK);
    call(server_.get(), member::Fire, {Variant(43)});
    // Still the two from before: the event with 43 was fired after the subscription ended. The
    // cookie is then spent, and using it again is an error.
    EXPECT_EQ(sink->notifications().size(), 2u);
    EXPECT_NE(point->Unadvise(cookie), com::S_OK);
}

TEST_F(MarshalingTest, ASinkThatIsGoneIsNoErrorToTheServer) {
    const AdvisedSink advised = adviseSink(server_.get());
    ASSERT_TRUE(advised.point);
    // Cuts the sink off from remote callers while advised.sink keeps the object itself alive, so
    // its list of notifications can still be read afterwards. The server is not told and goes on
    // to notify it.
    com::CoDisconnectObject(static_cast<com::IDispatch*>(advised.sink.get()));
    Variant result;
    EXPECT_EQ(invoke(server_.get(), member::Fire, com::DISPATCH_METHOD, {Variant(1)}, &result), com::S_OK);
    EXPECT_TRUE(advised.sink->notifications().empty());
    EXPECT_EQ(get(server_.get(), member::Name), Variant(u"Quenlow"));
}

TEST_F(MarshalingTest, TheServerCallsBackWhileTheClientWaits) {
    auto sink = com::makeObject<TestSink>(Variant(u"answered by the client"));
    int pumped = 0;
    // The pump runs while an outgoing call waits for its reply. It blocks without a time limit
    // until the connection has something to read, and S_OK lets the wait go on; the server's call
    // into the sink arrives during that wait.
    com::setMessagePump([&](com::WaitingCall& waiting) {
        ++pumped;
        pollfd entry{waiting.descriptor, POLLIN, 0};
        ::poll(&entry, 1, -1);
        return com::S_OK;
    });
    Variant answer =
        call(server_.get(), member::CallBack, {Variant(com::ComPtr<com::IDispatch>(sink.get()))});
    // The pump refers to the local counter, so it must be taken out before this function returns.
    com::setMessagePump({});
    EXPECT_EQ(answer, Variant(u"answered by the client"));
    EXPECT_GT(pumped, 0) << "the wait went through the apartment's pump";
}

TEST_F(MarshalingTest, ADisconnectedObjectFailsWhileItsServerGoesOn) {
    Variant child = call(server_.get(), member::Child);
    // Asks the server to disconnect the child only. The proxy here stays valid as a pointer, but
    // calls through it now fail, while the first object in the same server still answers.
    call(child.dispatch(), member::Disconnect);
    Variant result;
    com::HRESULT hr = invoke(child.dispatch(), member::Name, com::DISPATCH_PROPERTYGET, {}, &result);
    EXPECT_EQ(hr, com::RPC_E_DISCONNECTED);
    EXPECT_EQ(com::systemMessage(hr), "The object invoked has disconnected from its clients");
    EXPECT_EQ(get(server_.get(), member::Name), Variant(u"Quenlow"));
}

TEST_F(MarshalingTest, ValuesWithoutAWireFormAreRefusedBeforeTheyAreSent) {
    Variant inner(1);
    // A reference is accepted as an argument of its own, as the by-reference test shows, but not
    // as an element of an array.
    Variant byRefInArray = array({{0, 1}}, {Variant::byRef(&inner)});
    Variant result;
    EXPECT_EQ(invoke(server_.get(), member::Echo, com::DISPATCH_METHOD, {byRefInArray}, &result),
              com::DISP_E_BADVARTYPE);
    // The refused call must leave the connection in order, so the next call gets its proper reply.
    EXPECT_EQ(get(server_.get(), member::Name), Variant(u"Quenlow"));
}

} // namespace
} // namespace quenlow::testserver
