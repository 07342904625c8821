#include "platform/com/frame.h"
#include "platform/com/text.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <set>
#include <string_view>

namespace com::wire {
namespace {

// Objects by number, for the codec alone: a reference comes back as the
// object that was sent, and a reference to nothing known is refused.
class NumberedObjects final : public ObjectMarshaler {
public:
    ObjectRef exportObject(IUnknown* object) override {
        objects.emplace_back(object);
        ++exported;
        return {Owner::Sender, objects.size(), 0};
    }
    void abandonExport(const ObjectRef&) override { ++abandoned; }
    Variant importObject(const ObjectRef& ref, VarType) override {
        if (ref.owner == Owner::None)
            return Variant::fromUnknown(nullptr);
        if (ref.owner == Owner::Receiver || ref.id == 0 || ref.id > objects.size())
            throw FrameError("unknown object");
        return Variant::fromUnknown(objects[ref.id - 1]);
    }
    std::vector<ComPtr<IUnknown>> objects;
    std::uint64_t exported = 0;
    int abandoned = 0;
};

class Object final : public Implements<IUnknown> {};

Message roundTrip(const Message& message, NumberedObjects& objects) {
    Bytes frame = encodeFrame(message, 7, objects);
    FrameHeader header = decodeHeader(frame);
    EXPECT_EQ(header.callId, 7u);
    EXPECT_EQ(header.bodyLength, frame.size() - HEADER_BYTES);
    return decodeBody(header, std::span(frame).subspan(HEADER_BYTES), objects);
}

Message decodeFrame(std::span<const std::uint8_t> frame, NumberedObjects& objects) {
    return decodeBody(decodeHeader(frame), frame.subspan(HEADER_BYTES), objects);
}

std::string hexOf(std::span<const std::uint8_t> bytes) {
    std::string hex;
    for (std::uint8_t byte : bytes) {
        hex += "0123456789abcdef"[byte >> 4];
        hex += "0123456789abcdef"[byte & 15];
    }
    return hex;
}

Bytes bytesOf(std::string_view hex) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return bytes;
}

constexpr Guid SOME_CLASS = guid("{5A1E0C3B-7D24-4F9E-8B61-C0FFEE123456}");

// A property put with arguments of several kinds, one by reference, and
// its value named.
Invoke sampleCall() {
    Invoke call;
    call.object = 0x1122334455667788;
    call.iid = IDispatch::iid;
    call.member = 0x2B;
    call.lcid = 0x409;
    call.flags = DISPATCH_PROPERTYPUT;
    call.options = WANTS_RESULT | WANTS_EXCEPTION | WANTS_ARGUMENT_ERROR;
    call.args = {Variant(u"Qu\u00e9"), Variant(-2.5),
                 Variant(-7),          Variant(true),
                 Variant::missing(),   Variant(SafeArray({{1, 3}}, {Variant(1.0), Variant(2.0), Variant()}))};
    call.byRef.set(1);
    call.namedIds = {DISPID_PROPERTYPUT};
    return call;
}

// Frames as this version of the protocol lays them out; any change to the
// layout must come with a new VERSION.
constexpr std::string_view BOOTSTRAP_FRAME = "1000000003000100040302013b0c1e5a247d9e4f8b61c0ffee123456";
constexpr std::string_view INVOKE_FRAME =
    "7e000000030007000900000088776655443322110004020000000000c0000000000000462b0000000904000004000706000000"
    "0008000300000051007500e90001050000000000000004c0000300f9ffffff000b00ffff000a0004000280000c20010100000003"
    "000000f07f02000000000000000000f03f0000000000000040000001000000fdffffff";

TEST(FrameTest, BootstrapAndInvokeFramesKeepTheirLayout) {
    NumberedObjects objects;
    const Message bootstrap = Bootstrap{SOME_CLASS};
    EXPECT_EQ(hexOf(encodeFrame(bootstrap, 0x01020304, objects)), BOOTSTRAP_FRAME);
    EXPECT_EQ(decodeFrame(bytesOf(BOOTSTRAP_FRAME), objects), bootstrap);
    const Message call = sampleCall();
    EXPECT_EQ(hexOf(encodeFrame(call, 9, objects)), INVOKE_FRAME);
    EXPECT_EQ(decodeFrame(bytesOf(INVOKE_FRAME), objects), call);
}

// One row for every kind of message, its number on the wire written down:
// each comes back equal to what was sent, field for field.
TEST(FrameTest, EveryKindOfMessageDecodesAsItWasEncoded) {
    NumberedObjects objects;
    const auto object = [] { return Variant::fromUnknown(ComPtr<IUnknown>(makeObject<Object>())); };
    constexpr Guid sink = guid("{0C1D2E3F-4A5B-6C7D-8E9F-A0B1C2D3E4F5}");

    InvokeReply failedCall;
    failedCall.status = DISP_E_EXCEPTION;
    failedCall.result = Variant(
        SafeArray({{0, 2}, {1, 2}}, {Variant(1.5), Variant(u"text"), Variant(), Variant::fromDate(3.25)}));
    failedCall.changed = {{1, Variant(-2.5)}, {4, Variant(u"changed")}};
    failedCall.exception = ExcepInfo{7, u"Source", u"Description", E_FAIL};
    failedCall.argumentError = 2;
    failedCall.errorInfo = ErrorInfo{sink, u"Error source", u"Error description"};
    InvokeReply answer;
    answer.result = object();

    const struct {
        const char* name;
        std::uint16_t number;
        Message message;
    } rows[] = {
        {"Bootstrap", 1, Bootstrap{SOME_CLASS}},
        {"ObjectReply", 2, ObjectReply{S_FALSE, object(), Shape::ConnectionPointContainer}},
        {"Query", 3, Query{0xFFFFFFFF00000001, sink}},
        {"QueryReply", 4, QueryReply{E_NOINTERFACE, Shape::ClassFactory}},
        {"Lookup", 5, Lookup{5, IDispatch::iid, 0x407, {u"Add", u"", u"Range\u00fc"}}},
        {"LookupReply", 6, LookupReply{DISP_E_UNKNOWNNAME, {12, DISPID_UNKNOWN, -9}}},
        {"Invoke", 7, sampleCall()},
        {"InvokeReply", 8, failedCall},
        {"InvokeReply with a result alone", 8, answer},
        {"Release", 9, Release{9, 4}},
        {"CreateInstance", 10, CreateInstance{2, sink}},
        {"FindConnectionPoint", 11, FindConnectionPoint{3, sink}},
        {"Advise", 12, Advise{6, object()}},
        {"AdviseReply", 13, AdviseReply{E_ACCESSDENIED, 77}},
        {"Unadvise", 14, Unadvise{6, 0xFFFFFFFF}},
        {"StatusReply", 15, StatusReply{RPC_E_DISCONNECTED}},
        {"GetConnectionInterface", 16, GetConnectionInterface{11}},
        {"GuidReply", 17, GuidReply{S_FALSE, sink}},
        {"LockServer", 18, LockServer{1, true}},
    };
    std::set<std::uint16_t> numbers;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        numbers.insert(row.number);
        EXPECT_EQ(static_cast<std::uint16_t>(kindOf(row.message)), row.number);
        const Bytes frame = encodeFrame(row.message, 3, objects);
        EXPECT_EQ(decodeHeader(frame).kind, row.number);
        EXPECT_EQ(decodeFrame(frame, objects), row.message);
    }
    EXPECT_EQ(numbers.size(), std::variant_size_v<Message>) << "a kind of message without a row";
}

// What a sender must not send is refused with the status the call fails
// with, before anything is exported.
TEST(FrameTest, AMessageOutsideItsBoundsIsNotSent) {
    Invoke tooMany;
    tooMany.flags = DISPATCH_METHOD;
    tooMany.args.assign(MAX_ARGUMENTS + 1, Variant(1));
    const struct {
        const char* name;
        Message message;
        HRESULT status;
    } rows[] = {
        {"a lookup of no name", Lookup{1, IDispatch::iid, 0, {}}, E_INVALIDARG},
        {"a lookup of too many names",
         Lookup{1, IDispatch::iid, 0, std::vector<std::u16string>(MAX_NAMES + 1, u"Name")}, E_INVALIDARG},
        {"a call of too many arguments", tooMany, DISP_E_BADPARAMCOUNT},
    };
    NumberedObjects objects;
    for (const auto& row : rows) {
        try {
            encodeFrame(row.message, 1, objects);
            ADD_FAILURE() << row.name << " was sent";
        } catch (const FrameError& error) {
            EXPECT_EQ(error.status(), row.status) << row.name;
        }
    }
}

// Frames that a peer could send and that no sender of this protocol
// makes: each is refused on arrival.
TEST(FrameTest, AMalformedMessageIsRefused) {
    NumberedObjects objects;
    const Variant object = Variant::fromUnknown(ComPtr<IUnknown>(makeObject<Object>()));
    auto frameOf = [&](const Message& message) { return encodeFrame(message, 1, objects); };
    auto withKind = [&](std::uint16_t kind) {
        Bytes frame = frameOf(StatusReply{S_OK});
        std::memcpy(frame.data() + 6, &kind, 2);
        return frame;
    };
    auto changed = [](Bytes frame, std::size_t at, std::uint8_t byte) {
        frame.at(at) = byte;
        return frame;
    };
    Invoke noKind = sampleCall();
    noKind.flags = 0;
    Invoke unknownKind = sampleCall();
    unknownKind.flags = 0x10 | DISPATCH_METHOD;
    Invoke unknownOptions = sampleCall();
    unknownOptions.options = 0x10;
    Invoke moreNamesThanArguments = sampleCall();
    moreNamesThanArguments.args.resize(1);
    moreNamesThanArguments.byRef.reset();
    moreNamesThanArguments.namedIds = {1, 2};
    // A frame with its last `bytes` taken off, its header still true.
    auto shortened = [](Bytes frame, std::size_t bytes) {
        frame.resize(frame.size() - bytes);
        const auto length = static_cast<std::uint32_t>(frame.size() - HEADER_BYTES);
        std::memcpy(frame.data(), &length, 4);
        return frame;
    };
    // A lookup of one empty name, the name taken off and the count made 0.
    const Bytes noName =
        changed(shortened(frameOf(Lookup{1, IDispatch::iid, 0, {u""}}), 4), HEADER_BYTES + 28, 0);
    Bytes trailing = frameOf(StatusReply{S_OK});
    trailing.push_back(0);
    trailing[0] += 1;
    // An object reference: owner, id and interfaces, after the advised object.
    const Bytes adviseFrame = frameOf(Advise{1, object});
    const std::size_t ownerAt = HEADER_BYTES + 8;
    const Bytes lockFrame = frameOf(LockServer{1, true});
    const Bytes queryReplyFrame = frameOf(QueryReply{S_OK, Shape::Dispatch});
    const Bytes callFrame = frameOf(sampleCall());
    // The first argument's flag follows the call's fixed fields and the count.
    const std::size_t firstFlagAt = HEADER_BYTES + 8 + 16 + 4 + 4 + 2 + 1 + 4;

    const struct {
        const char* name;
        Bytes frame;
    } rows[] = {
        {"a kind of frame numbered 0", withKind(0)},
        {"a kind of frame past the last", withKind(19)},
        {"a byte past the body's end", trailing},
        {"a call of no kind", frameOf(noKind)},
        {"a call of an unknown kind", frameOf(unknownKind)},
        {"a call with unknown options", frameOf(unknownOptions)},
        {"more named arguments than arguments", frameOf(moreNamesThanArguments)},
        {"a by-reference flag neither 0 nor 1", changed(callFrame, firstFlagAt, 2)},
        {"a lookup of no name", noName},
        {"a release of no reference", frameOf(Release{1, 0})},
        {"a flag neither 0 nor 1", changed(lockFrame, lockFrame.size() - 1, 2)},
        {"an unknown interface shape", changed(queryReplyFrame, queryReplyFrame.size() - 1, 6)},
        {"an unknown owner of a reference", changed(adviseFrame, ownerAt, 3)},
        {"a reference to nothing known", changed(adviseFrame, ownerAt + 1, 99)},
        {"unknown interfaces of a reference", changed(adviseFrame, ownerAt + 9, 0x40)},
        {"a call cut short inside its last field", shortened(callFrame, 1)},
    };
    for (const auto& row : rows)
        EXPECT_THROW(decodeFrame(row.frame, objects), FrameError) << row.name;
}

TEST(FrameTest, AValueThatCannotTravelTakesBackTheReferencesItMade) {
    NumberedObjects objects;
    Variant target(1);
    SafeArray array({{0, 2}});
    array.elements()[0] = Variant(ComPtr<IDispatch>());
    array.elements()[0] = Variant::fromUnknown(ComPtr<IUnknown>(makeObject<Object>()));
    array.elements()[1] = Variant::byRef(&target);
    InvokeReply answer;
    answer.result = Variant(std::move(array));
    try {
        encodeFrame(answer, 1, objects);
        FAIL() << "a reference inside an array was encoded";
    } catch (const FrameError& error) {
        EXPECT_EQ(error.status(), DISP_E_BADVARTYPE);
    }
    EXPECT_EQ(objects.exported, 1u);
    EXPECT_EQ(objects.abandoned, 1);
}

// Frames written one after another read back one by one, and one that
// cannot be written leaves those before it as they were.
TEST(FrameTest, FramesAppendedInARowReadBackInTurn) {
    NumberedObjects objects;
    Bytes frames;
    appendFrame(frames, Release{3, 1}, 0, objects);
    appendFrame(frames, Release{4, 2}, 0, objects);
    const Bytes held = frames;
    Variant target(1);
    SafeArray refused({{0, 2}});
    refused.elements()[0] = Variant::fromUnknown(ComPtr<IUnknown>(makeObject<Object>()));
    refused.elements()[1] = Variant::byRef(&target);
    InvokeReply answer;
    answer.result = Variant(std::move(refused));
    EXPECT_THROW(appendFrame(frames, answer, 9, objects), FrameError);
    EXPECT_EQ(frames, held);
    EXPECT_EQ(objects.abandoned, 1);
    appendFrame(frames, sampleCall(), 9, objects);

    const std::vector<std::pair<std::uint32_t, Message>> expected = {
        {0, Release{3, 1}}, {0, Release{4, 2}}, {9, sampleCall()}};
    std::span<const std::uint8_t> rest(frames);
    for (const auto& [callId, message] : expected) {
        ASSERT_GE(rest.size(), HEADER_BYTES);
        const FrameHeader header = decodeHeader(rest.first(HEADER_BYTES));
        EXPECT_EQ(header.callId, callId);
        ASSERT_GE(rest.size(), HEADER_BYTES + header.bodyLength);
        EXPECT_EQ(decodeBody(header, rest.subspan(HEADER_BYTES, header.bodyLength), objects), message);
        rest = rest.subspan(HEADER_BYTES + header.bodyLength);
    }
    EXPECT_TRUE(rest.empty());
}

TEST(FrameTest, AHeaderOfAnotherVersionOrTooLargeIsRefused) {
    constexpr auto version = static_cast<std::uint8_t>(VERSION);
    Bytes frame = {0, 0, 0, 0, version + 1, 0, 1, 0, 0, 0, 0, 0};
    EXPECT_THROW(decodeHeader(frame), FrameError);
    frame = {0, 0, 0, 0, version - 1, 0, 1, 0, 0, 0, 0, 0};
    EXPECT_THROW(decodeHeader(frame), FrameError);
    frame = {0xFF, 0xFF, 0xFF, 0x7F, version, 0, 1, 0, 0, 0, 0, 0};
    EXPECT_THROW(decodeHeader(frame), FrameError);
    frame.resize(6);
    EXPECT_THROW(decodeHeader(frame), FrameError);
}

Variant arrayOf(std::vector<Variant> elements) {
    const auto count = static_cast<std::uint32_t>(elements.size());
    return Variant(SafeArray({{1, count}}, std::move(elements)));
}

std::vector<Variant> doubles(std::size_t count, double first) {
    std::vector<Variant> numbers;
    for (std::size_t i = 0; i < count; ++i)
        numbers.emplace_back(first + static_cast<double>(i));
    return numbers;
}

std::vector<Variant> operator+(std::vector<Variant> left, const std::vector<Variant>& right) {
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

// Long stretches of numbers and of blanks travel packed, and repeated texts
// shared; every mix of them with other kinds, at either end and alone,
// comes back element for element.
TEST(FrameTest, ArraysOfNumbersAndBlanksInStretchesComeBackElementForElement) {
    const std::vector<Variant> blank2(2), blank5(5);
    const std::vector<std::vector<Variant>> cases = {
        {},
        {Variant(1.5)},
        {Variant()},
        doubles(2, 0.25),
        blank2,
        doubles(1000, -3),
        std::vector<Variant>{Variant(u"head")} + doubles(3, 1) + blank5 + doubles(1, 9) +
            std::vector<Variant>{Variant(true)},
        blank5 + doubles(4, 1) + std::vector<Variant>{Variant(2), Variant(2.0f)} + blank2,
        {Variant(1.0), Variant(), Variant(2.0), Variant(), Variant(3.0)},
        doubles(2, 0) + std::vector<Variant>{arrayOf(doubles(3, 7) + blank2)} + doubles(2, 0),
        {Variant(-0.0), Variant(std::numeric_limits<double>::infinity()), Variant::fromDate(2.5),
         Variant::fromDate(3.5)},
        {Variant(u"label"), Variant(u"label"), Variant(u""), Variant(u""), Variant(u"label"),
         Variant(u"labe"), Variant(u"label\U0001F600"), Variant(u"label\U0001F600")},
    };
    NumberedObjects objects;
    for (const auto& elements : cases) {
        InvokeReply answer;
        answer.result = arrayOf(elements);
        auto reply = std::get<InvokeReply>(roundTrip(answer, objects));
        ASSERT_TRUE(reply.result.isArray());
        EXPECT_EQ(reply.result.array().elements(), elements) << elements.size() << " elements";
        EXPECT_EQ(reply.result.array().bounds(), answer.result.array().bounds());
    }

    // Enough distinct texts to collide in the decoder's table of recent
    // ones, each repeated once; the repeats share what was made.
    std::vector<Variant> texts;
    for (int i = 0; i < 3000; ++i)
        for (int repeat = 0; repeat < 2; ++repeat)
            texts.emplace_back(u"text " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) +
                               utf16(std::to_string(i)));
    InvokeReply labels;
    labels.result = arrayOf(texts);
    auto decoded = std::get<InvokeReply>(roundTrip(labels, objects));
    ASSERT_EQ(decoded.result.array().elements(), texts);
    EXPECT_EQ(decoded.result.array().elements()[4].string().data(),
              decoded.result.array().elements()[5].string().data());

    InvokeReply numbers;
    numbers.result = arrayOf(doubles(1000, 0));
    EXPECT_LT(encodeFrame(numbers, 1, objects).size(), 1000 * sizeof(double) + 64)
        << "doubles were not packed";
}

// The check made before sending answers as sending itself does: both hold
// the same rules of kinds, nesting and dimensions.
TEST(FrameTest, CheckingWhetherAValueTravelsAgreesWithSendingIt) {
    Variant target(1);
    auto nested = [](std::size_t arrays) {
        Variant value(1);
        for (std::size_t i = 0; i < arrays; ++i)
            value = arrayOf({value});
        return value;
    };
    const struct {
        const char* name;
        Variant value;
        bool travels;
    } rows[] = {
        {"a number", Variant(2.5), true},
        {"an object", Variant::fromUnknown(ComPtr<IUnknown>(makeObject<Object>())), true},
        {"a reference to a value", Variant::byRef(&target), false},
        {"a reference inside an array", arrayOf({Variant(1), Variant::byRef(&target)}), false},
        {"arrays nested as deep as they may be", nested(MAX_NESTING), true},
        {"arrays nested one deeper", nested(MAX_NESTING + 1), false},
        {"an array of as many dimensions as may be",
         Variant(SafeArray(std::vector<ArrayBound>(MAX_DIMENSIONS, {0, 1}))), true},
        {"an array of one dimension more",
         Variant(SafeArray(std::vector<ArrayBound>(MAX_DIMENSIONS + 1, {0, 1}))), false},
        {"an array of doubles", Variant(SafeArray::ofDoubles({{0, 2}}, {1, 2})), true},
        {"number values held packed", Variant(SafeArray::ofNumberValues({{0, 3}}, {1, 2, 3})), true},
    };
    NumberedObjects objects;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(checkTravels(row.value), row.travels ? S_OK : DISP_E_BADVARTYPE);
        InvokeReply answer;
        answer.result = row.value;
        try {
            encodeFrame(answer, 1, objects);
            EXPECT_TRUE(row.travels) << "sent";
        } catch (const FrameError& error) {
            EXPECT_FALSE(row.travels) << error.what();
            EXPECT_EQ(error.status(), DISP_E_BADVARTYPE);
        }
    }
}

// Arrays of doubles travel as their bounds and their numbers; a frame that
// ends inside the numbers is refused. A long run of blanks takes a few
// bytes, and comes back whole however small its frame.
TEST(FrameTest, ArraysOfDoublesAndLongRunsOfBlanksComeBackWhole) {
    NumberedObjects objects;
    std::vector<double> numbers(1000);
    for (std::size_t i = 0; i < numbers.size(); ++i)
        numbers[i] = static_cast<double>(i) / 3;
    const std::vector<Variant> cases = {
        Variant(SafeArray::ofDoubles({{-3, 10}, {7, 100}}, numbers)),
        Variant(SafeArray::ofDoubles({{1, 0}}, {})),
        arrayOf({Variant(SafeArray::ofDoubles({{0, 2}}, {1.5, -2})), Variant(u"beside")}),
        arrayOf(std::vector<Variant>(100000)),
    };
    for (const auto& value : cases) {
        InvokeReply answer;
        answer.result = value;
        EXPECT_EQ(std::get<InvokeReply>(roundTrip(answer, objects)).result, value)
            << typeName(value.type()) << " of " << value.array().count();
    }

    InvokeReply answer;
    answer.result = cases[0];
    Bytes frame = encodeFrame(answer, 1, objects);
    EXPECT_LT(frame.size(), numbers.size() * sizeof(double) + 64);
    frame.resize(frame.size() - 40);
    FrameHeader header = decodeHeader(frame);
    EXPECT_THROW(decodeBody(header, std::span(frame).subspan(HEADER_BYTES), objects), FrameError);
}

// An array of values held packed travels as the same values made one by
// one would, and an array of values that are all numbers arrives packed.
TEST(FrameTest, NumberValuesHeldPackedTravelAsTheValuesTheyStandFor) {
    NumberedObjects objects;
    const std::vector<double> numbers = {1.5, -2, 0, 1e300, -0.0, 7};
    std::vector<Variant> made;
    for (double number : numbers)
        made.emplace_back(number);
    InvokeReply packed;
    packed.result = Variant(SafeArray::ofNumberValues({{1, 3}, {0, 2}}, numbers));
    InvokeReply oneByOne;
    oneByOne.result = Variant(SafeArray({{1, 3}, {0, 2}}, made));
    EXPECT_EQ(encodeFrame(packed, 1, objects), encodeFrame(oneByOne, 1, objects));
    EXPECT_EQ(checkTravels(packed.result), S_OK);

    for (const InvokeReply* sent : {&packed, &oneByOne}) {
        const Variant arrived = std::get<InvokeReply>(roundTrip(*sent, objects)).result;
        ASSERT_TRUE(arrived.isArray());
        const PackedValues* held = arrived.array().packedValues();
        ASSERT_NE(held, nullptr);
        EXPECT_TRUE(held->kinds.empty());
        EXPECT_EQ(std::memcmp(held->words.data(), numbers.data(), numbers.size() * sizeof(double)), 0);
        EXPECT_EQ(arrived, oneByOne.result);
    }

    const std::vector<Variant> cases = {
        Variant(SafeArray::ofNumberValues({{1, 1}}, {4})),
        Variant(SafeArray::ofNumberValues({{1, 0}}, {})),
        arrayOf({Variant(u"head"), Variant(SafeArray::ofNumberValues({{0, 2}}, {1, 2}))}),
    };
    for (const auto& value : cases) {
        InvokeReply answer;
        answer.result = value;
        EXPECT_EQ(std::get<InvokeReply>(roundTrip(answer, objects)).result, value) << value.array().count();
    }
}

// Values of several kinds held packed travel as they are held; every kind,
// word and count is checked on arrival.
TEST(FrameTest, ValuesOfSeveralKindsHeldPackedArriveAsSentOrAreRefused) {
    auto kind = [](VarType type) { return static_cast<std::uint8_t>(type); };
    PackedValues values;
    values.kinds = {kind(VarType::R8),    kind(VarType::BStr),  kind(VarType::Bool),
                    kind(VarType::Error), kind(VarType::Empty), kind(VarType::BStr)};
    values.words = {std::bit_cast<std::uint64_t>(-2.5), 0, 1, 0x800A07E7u, 0, 1};
    values.texts = {SharedText(u"a"), SharedText(u"b")};
    InvokeReply answer;
    answer.result = Variant(SafeArray::ofPackedValues({{0, 6}}, values));
    NumberedObjects objects;
    const Variant arrived = std::get<InvokeReply>(roundTrip(answer, objects)).result;
    ASSERT_NE(arrived.array().packedValues(), nullptr);
    EXPECT_EQ(arrived.array().packedValues()->kinds, values.kinds);
    EXPECT_EQ(arrived, answer.result);
    EXPECT_EQ(arrived.array().valueAt(5), Variant(u"b"));

    // Texts of one content held apart, as cells set one by one hold them,
    // arrive as one.
    PackedValues repeated;
    repeated.kinds = {kind(VarType::BStr), kind(VarType::BStr), kind(VarType::BStr)};
    repeated.words = {0, 1, 2};
    repeated.texts = {SharedText(u"label"), SharedText(u"other"), SharedText(u"label")};
    InvokeReply labels;
    labels.result = Variant(SafeArray::ofPackedValues({{0, 3}}, repeated));
    const Variant labelsArrived = std::get<InvokeReply>(roundTrip(labels, objects)).result;
    ASSERT_NE(labelsArrived.array().packedValues(), nullptr);
    const std::vector<SharedText>& heldTexts = labelsArrived.array().packedValues()->texts;
    ASSERT_EQ(heldTexts.size(), 3u);
    EXPECT_EQ(heldTexts[0].identity(), heldTexts[2].identity());
    EXPECT_NE(heldTexts[0].identity(), heldTexts[1].identity());
    EXPECT_EQ(labelsArrived, labels.result);

    // Each text sent twice in a row arrives as one, however many texts the
    // frame has held before it.
    PackedValues pairs;
    for (std::uint64_t i = 0; i < 600; ++i) {
        pairs.kinds.push_back(kind(VarType::BStr));
        pairs.words.push_back(i);
        pairs.texts.emplace_back(u"text " + std::u16string(1, static_cast<char16_t>(u'A' + i / 2 % 50)) +
                                 std::u16string(1, static_cast<char16_t>(u'a' + i / 100)));
    }
    InvokeReply pairsAnswer;
    pairsAnswer.result = Variant(SafeArray::ofPackedValues({{0, 600}}, pairs));
    const Variant pairsArrived = std::get<InvokeReply>(roundTrip(pairsAnswer, objects)).result;
    ASSERT_NE(pairsArrived.array().packedValues(), nullptr);
    const std::vector<SharedText>& pairTexts = pairsArrived.array().packedValues()->texts;
    ASSERT_EQ(pairTexts.size(), 600u);
    for (std::size_t i = 0; i < 600; i += 2)
        EXPECT_EQ(pairTexts[i].identity(), pairTexts[i + 1].identity()) << i;
    EXPECT_EQ(pairsArrived, pairsAnswer.result);

    const Bytes frame = encodeFrame(answer, 1, objects);
    const std::uint8_t tag[] = {0xF2, 0x7F, 2, 0, 0, 0};
    auto found = std::search(frame.begin(), frame.end(), std::begin(tag), std::end(tag));
    ASSERT_NE(found, frame.end()) << "no packed values in the frame";
    const auto textsAt = static_cast<std::size_t>(found - frame.begin()) + 2;
    const std::size_t kindsAt = textsAt + 4 + 2 * (4 + 2);
    const std::size_t wordsAt = kindsAt + 6;
    ASSERT_LE(wordsAt + 6 * 8, frame.size());
    const struct {
        const char* what;
        std::size_t at;
        std::uint64_t bytes;
        std::size_t size;
    } faults[] = {
        {"a kind that cannot be packed", kindsAt, kind(VarType::Date), 1},
        {"a text that is not there", wordsAt + 8, 2, 8},
        {"a Boolean neither 0 nor 1", wordsAt + 16, 2, 8},
        {"an error code wider than 32 bits", wordsAt + 24, std::uint64_t{1} << 32, 8},
        {"a word beside an empty value", wordsAt + 32, 5, 8},
        {"more texts than elements", textsAt, 7, 4},
        {"packed values for one element", textsAt - 6, 1, 4},
    };
    for (const auto& fault : faults) {
        Bytes bad = frame;
        std::memcpy(bad.data() + fault.at, &fault.bytes, fault.size);
        FrameHeader header = decodeHeader(bad);
        EXPECT_THROW(decodeBody(header, std::span(bad).subspan(HEADER_BYTES), objects), FrameError)
            << fault.what;
    }
    Bytes cut(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(wordsAt + 40));
    FrameHeader header = decodeHeader(frame);
    EXPECT_THROW(decodeBody(header, std::span(cut).subspan(HEADER_BYTES), objects), FrameError);
}

// The count of a run is checked against the array it is in and against the
// frame that carries it.
TEST(FrameTest, ARunOfElementsThatItsArrayOrItsFrameCannotHoldIsRefused) {
    NumberedObjects objects;
    InvokeReply answer;
    answer.result = arrayOf(doubles(3, 1));
    const Bytes frame = encodeFrame(answer, 1, objects);
    const std::uint8_t tag[] = {0xF0, 0x7F, 3, 0, 0, 0};
    auto run = std::search(frame.begin(), frame.end(), std::begin(tag), std::end(tag));
    ASSERT_NE(run, frame.end()) << "no run of doubles in the frame";
    const auto countAt = static_cast<std::size_t>(run - frame.begin()) + 2;

    for (std::uint32_t count : {0u, 1u, 4u, 0xFFFFFFFFu}) {
        Bytes bad = frame;
        std::memcpy(bad.data() + countAt, &count, sizeof count);
        FrameHeader header = decodeHeader(bad);
        EXPECT_THROW(decodeBody(header, std::span(bad).subspan(HEADER_BYTES), objects), FrameError) << count;
    }
    Bytes cut(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(countAt + 4 + 8));
    FrameHeader header = decodeHeader(frame);
    EXPECT_THROW(decodeBody(header, std::span(cut).subspan(HEADER_BYTES), objects), FrameError);
}

} // namespace
} // namespace com::wire
