#include "platform/com/frame.h"
#include "platform/com/text.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace com::wire {
namespace {

// Objects as plain numbers, for the codec alone.
class NumberedObjects final : public ObjectMarshaler {
public:
    ObjectRef exportObject(IUnknown*) override { return {Owner::Sender, ++exported, 0}; }
    void abandonExport(const ObjectRef&) override { ++abandoned; }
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
    EXPECT_EQ(header.bodyLength, frame.size() - HEADER_BYTES);
    return decodeBody(header, std::span(frame).subspan(HEADER_BYTES), objects);
}

TEST(FrameTest, EveryKindOfMessageDecodesAsItWasEncoded) {
    NumberedObjects objects;
    Invoke call;
    call.object = 3;
    call.iid = IDispatch::iid;
    call.member = -4;
    call.lcid = 0x409;
    call.flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
    call.options = WANTS_RESULT | WANTS_EXCEPTION;
    call.args = {Variant(u"a"), Variant(2)};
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

TEST(FrameTest, AHeaderOfAnotherVersionOrTooLargeIsRefused) {
    constexpr auto version = static_cast<std::uint8_t>(VERSION);
    std::vector<std::uint8_t> frame = {0, 0, 0, 0, version + 1, 0, 1, 0, 0, 0, 0, 0};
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
    std::vector<std::uint8_t> frame = encodeFrame(answer, 1, objects);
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

    const std::vector<std::uint8_t> frame = encodeFrame(answer, 1, objects);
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
        std::vector<std::uint8_t> bad = frame;
        std::memcpy(bad.data() + fault.at, &fault.bytes, fault.size);
        FrameHeader header = decodeHeader(bad);
        EXPECT_THROW(decodeBody(header, std::span(bad).subspan(HEADER_BYTES), objects), FrameError)
            << fault.what;
    }
    std::vector<std::uint8_t> cut(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(wordsAt + 40));
    FrameHeader header = decodeHeader(frame);
    EXPECT_THROW(decodeBody(header, std::span(cut).subspan(HEADER_BYTES), objects), FrameError);
}

// The count of a run is checked against the array it is in and against the
// frame that carries it.
TEST(FrameTest, ARunOfElementsThatItsArrayOrItsFrameCannotHoldIsRefused) {
    NumberedObjects objects;
    InvokeReply answer;
    answer.result = arrayOf(doubles(3, 1));
    const std::vector<std::uint8_t> frame = encodeFrame(answer, 1, objects);
    const std::uint8_t tag[] = {0xF0, 0x7F, 3, 0, 0, 0};
    auto run = std::search(frame.begin(), frame.end(), std::begin(tag), std::end(tag));
    ASSERT_NE(run, frame.end()) << "no run of doubles in the frame";
    const auto countAt = static_cast<std::size_t>(run - frame.begin()) + 2;

    for (std::uint32_t count : {0u, 1u, 4u, 0xFFFFFFFFu}) {
        std::vector<std::uint8_t> bad = frame;
        std::memcpy(bad.data() + countAt, &count, sizeof count);
        FrameHeader header = decodeHeader(bad);
        EXPECT_THROW(decodeBody(header, std::span(bad).subspan(HEADER_BYTES), objects), FrameError) << count;
    }
    std::vector<std::uint8_t> cut(frame.begin(),
                                  frame.begin() + static_cast<std::ptrdiff_t>(countAt + 4 + 8));
    FrameHeader header = decodeHeader(frame);
    EXPECT_THROW(decodeBody(header, std::span(cut).subspan(HEADER_BYTES), objects), FrameError);
}

} // namespace
} // namespace com::wire
