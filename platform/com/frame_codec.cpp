/*
 * Turns messages into length-prefixed frames and back, driven by each message type's own
 * description of its fields. Going out, appendFrame visits the message, writes its fields in order
 * through one ValueEncoder and then fills in the header. Coming in, decodeBody picks a decoder by
 * the header's kind and reads the same fields in the same order through a ValueDecoder. Both
 * directions walk one description, so reordering or retyping a field changes the wire for writer
 * and reader together. A message that can't be written or read is refused with a FrameError.
 */
#include "platform/com/frame_codec.h"

#include "platform/com/value_decoder.h"
#include "platform/com/value_encoder.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>

namespace com::wire {

namespace {

// Each type of field, written. A type with no overload of its own is
// refused here rather than converted to one that has.
template <class T> void encode(ValueEncoder&, const T&) = delete;
void encode(ValueEncoder& out, std::uint8_t value) {
    out.writer().u8(value);
}
void encode(ValueEncoder& out, std::uint16_t value) {
    out.writer().u16(value);
}
void encode(ValueEncoder& out, std::uint32_t value) {
    out.writer().u32(value);
}
void encode(ValueEncoder& out, std::uint64_t value) {
    out.writer().u64(value);
}
void encode(ValueEncoder& out, std::int32_t value) {
    out.writer().i32(value);
}
void encode(ValueEncoder& out, bool value) {
    out.writer().u8(value ? 1 : 0);
}
void encode(ValueEncoder& out, Shape value) {
    out.writer().u8(static_cast<std::uint8_t>(value));
}
void encode(ValueEncoder& out, const Guid& value) {
    out.writer().guid(value);
}
void encode(ValueEncoder& out, const std::u16string& value) {
    out.writer().string(value);
}
void encode(ValueEncoder& out, const Variant& value) {
    out.value(value, 0);
}
// Declared ahead of the encodeField templates because their calls to encode find only what is
// declared above them: argument-dependent lookup doesn't look inside an unnamed namespace.
void encode(ValueEncoder& out, const ExcepInfo& value);
void encode(ValueEncoder& out, const ErrorInfo& value);
template <class T> void encode(ValueEncoder& out, const std::optional<T>& value);
template <Described T> void encode(ValueEncoder& out, const T& value);

// The kind of descriptor picks the overload: a bare member pointer is written by its type alone,
// while List, AsObject and Arguments have their own forms below.
template <class T, class Member> void encodeField(ValueEncoder& out, const T& value, Member T::*member) {
    encode(out, value.*member);
}

template <class T, class Member>
void encodeField(ValueEncoder& out, const T& value, const List<Member>& list) {
    const auto& items = value.*list.member;
    // The bounds are enforced here only when the description carries a failing code to refuse
    // with. Otherwise any count is written, and it is decodeField that holds the list to its
    // bounds.
    if (failed(list.refusal) && (items.size() < list.least || items.size() > list.most))
        throw FrameError(std::string("a ") + list.what + " of " + std::to_string(items.size()) + " items",
                         list.refusal);
    out.writer().u32(static_cast<std::uint32_t>(items.size()));
    for (const auto& item : items)
        encode(out, item);
}

template <class T, class Member>
void encodeField(ValueEncoder& out, const T& value, const AsObject<Member>& field) {
    out.object((value.*field.member).unknown());
}

template <class T, class Values, class Flags>
void encodeField(ValueEncoder& out, const T& value, const Arguments<Values, Flags>& field) {
    const auto& values = value.*field.values;
    const auto& byRef = value.*field.byRef;
    // Checked before anything is written, which also keeps the index into byRef below
    // MAX_ARGUMENTS. byRef must have an entry for each value.
    if (values.size() > MAX_ARGUMENTS)
        throw FrameError("a call of more than " + std::to_string(MAX_ARGUMENTS) + " arguments",
                         DISP_E_BADPARAMCOUNT);
    Writer& writer = out.writer();
    writer.u32(static_cast<std::uint32_t>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Each by-reference flag goes directly before its value, so the arguments are interleaved
        // pairs rather than two arrays.
        writer.u8(byRef[i] ? 1 : 0);
        out.value(values[i], 0);
    }
}

// Fields are written in the order they are described: a fold over the comma
// runs left to right.
template <class T, class Fields> void encodeFields(ValueEncoder& out, const T& value, const Fields& fields) {
    std::apply([&](const auto&... field) { (encodeField(out, value, field), ...); }, fields);
}

void encode(ValueEncoder& out, const ExcepInfo& value) {
    encodeFields(out, value, EXCEP_INFO_FIELDS);
}
void encode(ValueEncoder& out, const ErrorInfo& value) {
    encodeFields(out, value, ERROR_INFO_FIELDS);
}

// A presence byte, then the value if there is one; an empty optional takes a single byte.
template <class T> void encode(ValueEncoder& out, const std::optional<T>& value) {
    encode(out, value.has_value());
    if (value)
        encode(out, *value);
}

template <Described T> void encode(ValueEncoder& out, const T& value) {
    encodeFields(out, value, T::fields);
}

// Each type of field, read and checked.
bool flag(Reader& reader) {
    std::uint8_t value = reader.u8();
    // Being strict gives bools, presence bytes and by-reference marks just one accepted form each:
    // a 2 is refused, not taken as true.
    if (value > 1)
        throw FrameError("a flag that is neither 0 nor 1");
    return value == 1;
}

void decode(ValueDecoder& in, std::uint8_t& value) {
    value = in.reader().u8();
}
void decode(ValueDecoder& in, std::uint16_t& value) {
    value = in.reader().u16();
}
void decode(ValueDecoder& in, std::uint32_t& value) {
    value = in.reader().u32();
}
void decode(ValueDecoder& in, std::uint64_t& value) {
    value = in.reader().u64();
}
void decode(ValueDecoder& in, std::int32_t& value) {
    value = in.reader().i32();
}
void decode(ValueDecoder& in, bool& value) {
    value = flag(in.reader());
}
void decode(ValueDecoder& in, Shape& value) {
    std::uint8_t shape = in.reader().u8();
    // Compared as a number before the cast, so no value past ConnectionPoint becomes a Shape. An
    // enumerator added after it needs this bound moved.
    if (shape > static_cast<std::uint8_t>(Shape::ConnectionPoint))
        throw FrameError("unknown interface shape");
    value = static_cast<Shape>(shape);
}
void decode(ValueDecoder& in, Guid& value) {
    value = in.reader().guid();
}
void decode(ValueDecoder& in, std::u16string& value) {
    value = in.reader().string();
}
void decode(ValueDecoder& in, Variant& value) {
    value = in.value(0);
}
void decode(ValueDecoder& in, ExcepInfo& value);
void decode(ValueDecoder& in, ErrorInfo& value);
template <class T> void decode(ValueDecoder& in, std::optional<T>& value);
template <Described T> void decode(ValueDecoder& in, T& value);

// The fewest bytes an item of a list can take, to check a list's count
// against what is left of its frame.
template <class T> constexpr std::size_t leastBytes();
// Only bare member pointers are accepted, so a list item whose description holds a List, AsObject
// or Arguments field doesn't compile until it gets an overload here.
template <class T, class Member> constexpr std::size_t leastBytesOf(Member T::*) {
    return leastBytes<Member>();
}
// Sums the minimum over an item's fields. An item of one string and one 32-bit number needs at
// least 4 + 4 = 8 bytes, so 20 remaining bytes can't hold more than two of them.
template <class T> constexpr std::size_t leastBytes() {
    if constexpr (std::is_same_v<T, std::u16string>)
        return 4;
    else if constexpr (std::is_same_v<T, Variant>)
        return 2;
    else if constexpr (std::is_arithmetic_v<T>)
        return sizeof(T);
    else
        return std::apply([](auto... field) { return (leastBytesOf(field) + ...); }, T::fields);
}

template <class T, class Member> void decodeField(ValueDecoder& in, T& value, Member T::*member) {
    decode(in, value.*member);
}

template <class T, class Member> void decodeField(ValueDecoder& in, T& value, const List<Member>& list) {
    auto& items = value.*list.member;
    using Item = typename std::remove_reference_t<decltype(items)>::value_type;
    // The count is checked before the reserve below, so a corrupt one can't ask for memory out of
    // proportion to the frame.
    const std::size_t count = in.reader().count(list.most, leastBytes<Item>(), list.what);
    if (count < list.least)
        throw FrameError(std::string("too few items in ") + list.what);
    items.reserve(count);
    // Each item is built in place at the end of the list, which is expected to start out empty.
    for (std::size_t i = 0; i < count; ++i)
        decode(in, items.emplace_back());
}

template <class T, class Member> void decodeField(ValueDecoder& in, T& value, const AsObject<Member>& field) {
    value.*field.member = in.object(VarType::Unknown);
}

template <class T, class Values, class Flags>
void decodeField(ValueDecoder& in, T& value, const Arguments<Values, Flags>& field) {
    auto& values = value.*field.values;
    auto& byRef = value.*field.byRef;
    Reader& reader = in.reader();
    // An argument takes at least three bytes, one for its flag and two for its value, so 30
    // remaining bytes allow ten at most.
    const std::size_t count = reader.count(MAX_ARGUMENTS, 1 + leastBytes<Variant>(), "arguments");
    values.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        byRef[i] = flag(reader);
        values.push_back(in.value(0));
    }
}

template <class T, class Fields> void decodeFields(ValueDecoder& in, T& value, const Fields& fields) {
    std::apply([&](const auto&... field) { (decodeField(in, value, field), ...); }, fields);
}

void decode(ValueDecoder& in, ExcepInfo& value) {
    decodeFields(in, value, EXCEP_INFO_FIELDS);
}
void decode(ValueDecoder& in, ErrorInfo& value) {
    decodeFields(in, value, ERROR_INFO_FIELDS);
}

// When the flag is 0 the optional is left as it was, so it must be empty beforehand.
template <class T> void decode(ValueDecoder& in, std::optional<T>& value) {
    if (flag(in.reader()))
        decode(in, value.emplace());
}

template <Described T> void decode(ValueDecoder& in, T& value) {
    decodeFields(in, value, T::fields);
}

template <class T> Message decodeMessage(ValueDecoder& in) {
    T message;
    decodeFields(in, message, T::fields);
    // A message type may declare a check across its fields. It runs once they are all read, and
    // its result isn't used, so it can refuse a message only by throwing.
    if constexpr (requires { T::check(message); })
        T::check(message);
    return message;
}

// Each kind's decoder, by the kind's number; null for a number no message
// has.
using MessageDecoder = Message (*)(ValueDecoder&);
template <class... Messages> constexpr auto decodersOf(std::type_identity<std::variant<Messages...>>) {
    // Sized by the highest kind and zeroed first. Kinds 1, 2 and 5 would give six entries, with 0,
    // 3 and 4 null. Two messages must not share a kind, or the later one in the variant would
    // replace the earlier.
    std::array<MessageDecoder, std::max({static_cast<std::size_t>(Messages::kind)...}) + 1> decoders{};
    ((decoders[static_cast<std::size_t>(Messages::kind)] = &decodeMessage<Messages>), ...);
    return decoders;
}
constexpr auto DECODERS = decodersOf(std::type_identity<Message>{});

} // namespace

Bytes encodeFrame(const Message& message, std::uint32_t callId, ObjectMarshaler& marshaler) {
    Bytes frame;
    frame.reserve(128);
    encodeFrameInto(frame, message, callId, marshaler);
    return frame;
}

// Replaces what the buffer held. A refused message leaves it empty, not with its former contents.
void encodeFrameInto(Bytes& frame, const Message& message, std::uint32_t callId, ObjectMarshaler& marshaler) {
    frame.clear();
    appendFrame(frame, message, callId, marshaler);
}

// Adds one frame after those already in the buffer, so several can be gathered in it. If the
// message is refused, the earlier frames stay as they were.
void appendFrame(Bytes& frames, const Message& message, std::uint32_t callId, ObjectMarshaler& marshaler) {
    // Kept as an offset, not a pointer, because the buffer may move as it grows.
    const std::size_t start = frames.size();
    ValueEncoder out(frames, marshaler);
    // The header is written last, once the body's length is known.
    out.writer().place(HEADER_BYTES);
    try {
        std::visit([&](const auto& body) { encodeFields(out, body, std::decay_t<decltype(body)>::fields); },
                   message);
        out.writer().finish();
        // The limit applies to the body alone, without the header or earlier frames, and is tested
        // before the length is narrowed to 32 bits for the header.
        if (frames.size() - start - HEADER_BYTES > MAX_BODY_BYTES)
            throw FrameError("a frame too large to be sent", E_OUTOFMEMORY);
    } catch (...) {
        // Cuts off the partial frame, then gives up the references exported for it, since no peer
        // will ever receive them.
        frames.resize(start);
        out.exported().forEach([&](const ObjectRef& ref) { marshaler.abandonExport(ref); });
        throw;
    }
    encodeHeader(frames.data() + start, {static_cast<std::uint32_t>(frames.size() - start - HEADER_BYTES),
                                         VERSION, static_cast<std::uint16_t>(kindOf(message)), callId});
}

Message decodeBody(const FrameHeader& header, std::span<const std::uint8_t> body,
                   ObjectMarshaler& marshaler) {
    // The range test must come first, as it guards the lookup. A gap in the numbering is refused
    // just like a number past the end.
    if (header.kind >= DECODERS.size() || !DECODERS[header.kind])
        throw FrameError("a frame of unknown kind " + std::to_string(header.kind));
    if (body.size() != header.bodyLength)
        throw FrameError("a frame whose body is not as long as its header says");
    ValueDecoder in(body, marshaler);
    Message message = DECODERS[header.kind](in);
    // Bytes left over after the last field refuse the frame too, so a field can't be appended to a
    // message without both sides knowing it.
    in.reader().expectEnd();
    return message;
}

} // namespace com::wire
