/*
 * Turns messages between the two ends of a connection into byte frames and back. encodeFrame
 * writes a header, lets encodeBody write the fields through an Encoder, and fills in the body's
 * length last; decodeBody checks the header against the body, and decodeMessage reads the same
 * fields in the same order through a Decoder. Both classes pass object references to an
 * ObjectMarshaler and keep a running count of array elements, so a new one is made for each frame.
 * Data that breaks a limit or the format ends in a FrameError, and a failed encoding abandons the
 * references it had exported.
 */
#include "platform/com/frame.h"

#include "platform/com/packed_values.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

namespace com::wire {

namespace {

// Elements of all arrays in one frame together; bounds what a small frame
// can make the receiver allocate.
constexpr std::size_t MAX_ELEMENTS = std::size_t{4} << 20;

constexpr std::uint16_t ARRAY_OF_VARIANTS = static_cast<std::uint16_t>(VarType::Array | VarType::Variant);
// An array of doubles travels as its bounds and then its numbers, packed.
constexpr std::uint16_t ARRAY_OF_DOUBLES = static_cast<std::uint16_t>(VarType::Array | VarType::R8);

// Inside an array, consecutive elements of one kind can travel as a run:
// this tag, a u32 count of two or more, and the payloads alone, packed.
// Arrays are mostly numbers and blanks in long stretches, and a run of
// doubles is copied as it lies in memory.
constexpr std::uint16_t RUN_OF_DOUBLES = 0x7FF0;
constexpr std::uint16_t RUN_OF_EMPTY = 0x7FF1;
// Both ends keep to this: a lone element is written with its own kind, and runLength and the
// Decoder's packedValues refuse a count below two.
constexpr std::size_t SHORTEST_RUN = 2;
// An array of values held packed, of several kinds, travels whole as this
// tag in place of its elements: a u32 count of texts and the texts, then
// every element's kind as a byte, then every element's word. Where such
// arrays come from and go is told once, in platform/com/packed_values.h.
constexpr std::uint16_t PACKED_VALUES = 0x7FF2;

// Writes one message's body. It throws in the middle of the body as soon as something cannot be
// sent, and encodeFrame then drops the bytes written so far.
class Encoder {
public:
    Encoder(std::vector<std::uint8_t>& out, ObjectMarshaler& marshaler)
        : writer_(out), marshaler_(marshaler) {}

    Writer& writer() { return writer_; }
    std::vector<ObjectRef>& exported() { return exported_; }

    // A reference takes one byte when null, nine when the receiver owns the object and ten when
    // the sender does, as shapes go only with the sender's own objects. Decoder::reference reads
    // the same three forms.
    void object(IUnknown* object) {
        if (!object) {
            writer_.u8(static_cast<std::uint8_t>(Owner::None));
            return;
        }
        ObjectRef ref = marshaler_.exportObject(object);
        // The reference exported for this frame is noted, so that encodeFrame can abandon it if a
        // later field fails.
        if (ref.owner == Owner::Sender)
            exported_.push_back(ref);
        writer_.u8(static_cast<std::uint8_t>(ref.owner));
        writer_.u64(ref.id);
        if (ref.owner == Owner::Sender)
            writer_.u8(ref.shapes);
    }

    // depth counts the arrays around a value: 0 for an argument or a result, one more for each
    // array entered. The plain kinds return from the switch, and what gets past it is an array or
    // cannot be sent.
    void value(const Variant& value, std::size_t depth) {
        VarType type = value.type();
        writer_.u16(static_cast<std::uint16_t>(type));
        switch (type) {
        case VarType::Empty:
        case VarType::Null:
            return;
        case VarType::I2:
            writer_.i16(value.i2());
            return;
        case VarType::I4:
            writer_.i32(value.i4());
            return;
        case VarType::R4:
            writer_.f32(value.r4());
            return;
        case VarType::R8:
            writer_.f64(value.r8());
            return;
        case VarType::Currency:
            writer_.i64(value.currency());
            return;
        case VarType::Date:
            writer_.f64(value.date());
            return;
        case VarType::BStr:
            writer_.string(value.string());
            return;
        case VarType::Error:
            writer_.i32(value.error());
            return;
        case VarType::Bool:
            writer_.i16(value.boolean());
            return;
        case VarType::Dispatch:
        case VarType::Unknown:
            object(value.unknown());
            return;
        default:
            break;
        }
        if (!value.holdsArray())
            throw FrameError(std::string("a value of kind ") + typeName(type) + " cannot be sent",
                             DISP_E_BADVARTYPE);
        // Without this bound the recursion would go as deep as the caller's arrays are nested.
        // valueOf applies the same bound, so a frame that was sent is not refused for its nesting
        // at the other end.
        if (depth >= MAX_NESTING)
            throw FrameError("arrays nested too deep to be sent", DISP_E_BADVARTYPE);
        const SafeArray& array = value.array();
        if (array.dimensions() > MAX_DIMENSIONS)
            throw FrameError("an array of too many dimensions to be sent", DISP_E_BADVARTYPE);
        // The sum runs over all arrays of the frame, nested ones included: two arrays of three
        // million elements each fail at the second, though either alone stays below the 4,194,304
        // allowed.
        elements_ += array.count();
        if (elements_ > MAX_ELEMENTS)
            throw FrameError("arrays of too many elements to be sent", E_OUTOFMEMORY);
        // Most arrays of values are of numbers: room for ten bytes an element
        // (a kind and a double) at once. Numbers held packed are copied in
        // one piece below.
        const PackedValues* packed = array.packedValues();
        // Six bytes are a run's tag and its count, and each dimension takes eight. A 10 by 20
        // array of single values thus asks for 200 * 10 + 8 * 2 + 1 = 2017 bytes. This is only an
        // estimate; texts may need more.
        writer_.reserve((value.isArrayOfDoubles() || packed ? 6 : array.count() * 10) +
                        8 * array.dimensions() + 1);
        writer_.u8(static_cast<std::uint8_t>(array.dimensions()));
        for (const auto& bound : array.bounds()) {
            writer_.i32(bound.lowerBound);
            writer_.u32(bound.count);
        }
        // The kind written above already says doubles, so the numbers follow the bounds with no
        // tag or count; the receiver works out how many there are from the bounds.
        if (value.isArrayOfDoubles()) {
            const std::vector<double>& numbers = array.doubles();
            writer_.bytes(numbers.data(), numbers.size() * sizeof(double));
            return;
        }
        if (packed) {
            packedValues(*packed);
            return;
        }
        elements(array.elements(), depth + 1);
    }

private:
    // One element outside a run: the common kinds written in one go, the
    // rest as any value.
    void element(const Variant& element, std::size_t depth) {
        const VarType type = element.type();
        switch (type) {
        // Kind and number go into one place of ten bytes, in the layout that value() gives them,
        // because the receiver cannot tell which way was taken.
        case VarType::R8: {
            std::uint8_t* at = writer_.place(2 + sizeof(double));
            const auto kind = static_cast<std::uint16_t>(type);
            const double number = element.r8();
            std::memcpy(at, &kind, 2);
            std::memcpy(at + 2, &number, sizeof(double));
            return;
        }
        case VarType::Empty: {
            const auto kind = static_cast<std::uint16_t>(type);
            std::memcpy(writer_.place(2), &kind, 2);
            return;
        }
        case VarType::Bool: {
            const std::uint16_t field[2] = {static_cast<std::uint16_t>(type),
                                            static_cast<std::uint16_t>(element.boolean())};
            std::memcpy(writer_.place(4), field, 4);
            return;
        }
        // Two bytes of kind, four of length in UTF-16 units, then the text: "ab" takes 2 + 4 + 4 =
        // 10 bytes.
        case VarType::BStr: {
            const std::u16string& text = element.string();
            const std::size_t bytes = text.size() * 2;
            std::uint8_t* at = writer_.place(6 + bytes);
            const auto kind = static_cast<std::uint16_t>(type);
            const auto units = static_cast<std::uint32_t>(text.size());
            std::memcpy(at, &kind, 2);
            std::memcpy(at + 2, &units, 4);
            std::memcpy(at + 6, text.data(), bytes);
            return;
        }
        default:
            value(element, depth);
            return;
        }
    }

    // An array of values held packed: numbers alone as one run, as the
    // values they stand for would be written; values of several kinds as
    // they are held. An array of one element is written as that element.
    void packedValues(const PackedValues& values) {
        const std::size_t count = values.words.size();
        if (count < SHORTEST_RUN) {
            for (std::size_t i = 0; i < count; ++i)
                element(values.valueAt(i), 0);
            return;
        }
        if (values.kinds.empty()) {
            writer_.u16(RUN_OF_DOUBLES);
            writer_.u32(static_cast<std::uint32_t>(count));
        } else {
            // The texts go first, because the receiver needs their number when it checks the
            // words. For 100 elements the kinds then take 100 bytes and the words 800.
            writer_.u16(PACKED_VALUES);
            writer_.u32(static_cast<std::uint32_t>(values.texts.size()));
            for (const SharedText& text : values.texts)
                writer_.string(text.text());
            writer_.bytes(values.kinds.data(), count);
        }
        writer_.bytes(values.words.data(), count * sizeof(std::uint64_t));
    }

    // Goes through the elements once, writing runs and single ones as they come. For 1.5, 2.5,
    // "x", blank, blank it writes a run of two doubles (2 + 4 + 16 bytes), the text alone (8
    // bytes) and a run of two blanks (6 bytes), 36 in all.
    void elements(std::span<const Variant> elements, std::size_t depth) {
        const std::size_t count = elements.size();
        std::size_t i = 0;
        while (i < count) {
            const VarType type = elements[i].type();
            // Numbers and blanks start a run only if the next element is of the same kind. The
            // last element has no next one, so the test of i + 1 must come before elements[i + 1]
            // is read.
            if ((type != VarType::R8 && type != VarType::Empty) || i + 1 == count ||
                elements[i + 1].type() != type) {
                element(elements[i], depth);
                ++i;
                continue;
            }
            // A run: its count is known once its last element is written.
            writer_.u16(type == VarType::R8 ? RUN_OF_DOUBLES : RUN_OF_EMPTY);
            // An offset and not a pointer, since the buffer may move while the run is written
            // behind it.
            const std::size_t countAt = writer_.size();
            writer_.u32(0);
            const std::size_t first = i;
            if (type == VarType::R8) {
                // Room is taken for every element left, as if all were doubles, so that the loop
                // copies without asking for space each time. With five elements left and a run of
                // two, 40 bytes are placed and 24 given back.
                std::uint8_t* out = writer_.place((count - first) * sizeof(double));
                for (; i < count && elements[i].type() == VarType::R8; ++i) {
                    const double number = elements[i].r8();
                    std::memcpy(out + (i - first) * sizeof(double), &number, sizeof(double));
                }
                // i now stands at the first element that is not a double; the room placed from
                // there on would otherwise be sent as stray bytes.
                writer_.unplace((count - i) * sizeof(double));
            } else {
                while (i < count && elements[i].type() == VarType::Empty)
                    ++i;
            }
            writer_.u32At(countAt, static_cast<std::uint32_t>(i - first));
        }
    }

private:
    Writer writer_;
    ObjectMarshaler& marshaler_;
    std::vector<ObjectRef> exported_;
    std::size_t elements_ = 0;
};

// Reads one message's body. Counts are held against the bytes left or a fixed limit before memory
// is taken for them. A run of blanks has no bytes of its own, so only the array's size, and with
// it MAX_ELEMENTS, bounds it.
class Decoder {
public:
    Decoder(std::span<const std::uint8_t> body, ObjectMarshaler& marshaler)
        : reader_(body), marshaler_(marshaler) {}

    Reader& reader() { return reader_; }

    ObjectRef reference() {
        ObjectRef ref;
        std::uint8_t owner = reader_.u8();
        if (owner > static_cast<std::uint8_t>(Owner::Receiver))
            throw FrameError("unknown owner of an object reference");
        ref.owner = static_cast<Owner>(owner);
        if (ref.owner == Owner::None)
            return ref;
        ref.id = reader_.u64();
        if (ref.owner == Owner::Sender) {
            ref.shapes = reader_.u8();
            if (ref.shapes & ~0x3Fu)
                throw FrameError("unknown interfaces of an object reference");
        }
        return ref;
    }

    Variant object(VarType kind) { return marshaler_.importObject(reference(), kind); }

    Variant value(std::size_t depth) { return valueOf(reader_.u16(), depth); }

    // The `count` elements of an array, the first one's kind already read:
    // made in place where their kind allows, and a run at once.
    void appendElements(std::vector<Variant>& elements, std::uint16_t type, std::size_t count,
                        std::size_t depth) {
        // count must be at least 1, since one kind has been read already; valueOf returns earlier
        // for an empty array. Each turn makes one element or a run of them, and the next kind is
        // read only while some are missing, so the reader stops right behind the array.
        std::size_t made = 0;
        for (;;) {
            switch (type) {
            case static_cast<std::uint16_t>(VarType::R8):
                elements.emplace_back(reader_.f64());
                ++made;
                break;
            case static_cast<std::uint16_t>(VarType::I4):
                elements.emplace_back(reader_.i32());
                ++made;
                break;
            case static_cast<std::uint16_t>(VarType::Empty):
                elements.emplace_back();
                ++made;
                break;
            case static_cast<std::uint16_t>(VarType::BStr):
                elements.push_back(text());
                ++made;
                break;
            case static_cast<std::uint16_t>(VarType::Bool):
                elements.push_back(boolean());
                ++made;
                break;
            case RUN_OF_DOUBLES: {
                const std::size_t run = runLength(count - made, sizeof(double));
                const std::uint8_t* at = reader_.bytes(run * sizeof(double));
                for (std::size_t k = 0; k < run; ++k) {
                    double number;
                    // Copied with memcpy because the numbers may lie at any offset in the frame,
                    // not just one a double may be read from directly.
                    std::memcpy(&number, at + k * sizeof(double), sizeof(double));
                    elements.emplace_back(number);
                }
                made += run;
                break;
            }
            case RUN_OF_EMPTY: {
                // The item size of 0 leaves the number of missing elements as the only upper
                // bound: six bytes can make a million blanks if the array's bounds have room for
                // them.
                const std::size_t run = runLength(count - made, 0);
                elements.resize(elements.size() + run);
                made += run;
                break;
            }
            // Rarer kinds, objects and nested arrays. PACKED_VALUES stands for a whole array, so
            // met here, in place of a single element, it ends in valueOf as an unknown kind.
            default:
                elements.push_back(valueOf(type, depth));
                ++made;
                break;
            }
            if (made == count)
                return;
            type = reader_.u16();
        }
    }

    // left is what the array still lacks, itemBytes what one element takes in the frame. With five
    // elements missing, a run of 1 or of 6 is refused, and a run of five doubles needs 40 bytes
    // left in the frame.
    std::size_t runLength(std::size_t left, std::size_t itemBytes) {
        std::uint32_t run = reader_.u32();
        if (run < SHORTEST_RUN || run > left)
            throw FrameError("a run of " + std::to_string(run) + " elements where " + std::to_string(left) +
                             " are left");
        if (std::uint64_t{run} * itemBytes > reader_.remaining())
            throw FrameError("frame too short for its run of elements");
        return run;
    }

    // The kind is passed in and not read here, because appendElements has consumed it by the time
    // it finds that it needs this method. The run tags have no case here, so outside an array they
    // end in the exception for unknown kinds.
    Variant valueOf(std::uint16_t type, std::size_t depth) {
        switch (static_cast<VarType>(type)) {
        case VarType::Empty:
            return Variant();
        case VarType::Null:
            return Variant::null();
        case VarType::I2:
            return Variant::fromI2(reader_.i16());
        case VarType::I4:
            return Variant(reader_.i32());
        case VarType::R4:
            return Variant(reader_.f32());
        case VarType::R8:
            return Variant(reader_.f64());
        case VarType::Currency:
            return Variant::fromCurrency(reader_.i64());
        case VarType::Date:
            return Variant::fromDate(reader_.f64());
        case VarType::BStr:
            return text();
        case VarType::Error:
            return Variant::fromError(reader_.i32());
        case VarType::Bool:
            return boolean();
        case VarType::Dispatch:
        case VarType::Unknown:
            return object(static_cast<VarType>(type));
        default:
            break;
        }
        if (type != ARRAY_OF_VARIANTS && type != ARRAY_OF_DOUBLES)
            throw FrameError("a value of unknown kind " + std::to_string(type));
        if (depth >= MAX_NESTING)
            throw FrameError("arrays nested too deep");
        std::size_t dimensions = reader_.u8();
        if (dimensions > MAX_DIMENSIONS)
            throw FrameError("an array of too many dimensions");
        std::vector<ArrayBound> bounds(dimensions);
        // An array without dimensions has no elements; starting at 1 would give it one.
        std::uint64_t total = dimensions == 0 ? 0 : 1;
        for (auto& bound : bounds) {
            bound.lowerBound = reader_.i32();
            bound.count = reader_.u32();
            // The highest index must fit in 32 bits: a lower bound of 2147483647 passes with a
            // count of 1 and fails with 2. The sum is made in 64 bits because it can leave the
            // 32-bit range at either end, as with the lowest bound and a count of 0.
            if (std::int64_t{bound.lowerBound} + std::int64_t{bound.count} - 1 > INT32_MAX)
                throw FrameError("an array bound out of range");
            // Tested after each dimension and not just at the end, so that the product cannot
            // overflow: total is at most 4,194,304 before it is multiplied by a 32-bit count,
            // which keeps it below 2 to the 54th.
            total *= bound.count;
            if (elements_ + total > MAX_ELEMENTS)
                throw FrameError("arrays of too many elements");
        }
        elements_ += total;
        const auto count = static_cast<std::size_t>(total);
        if (type == ARRAY_OF_DOUBLES) {
            if (total * sizeof(double) > reader_.remaining())
                throw FrameError("an array larger than its frame");
            std::vector<double> numbers(count);
            if (count)
                std::memcpy(numbers.data(), reader_.bytes(count * sizeof(double)), count * sizeof(double));
            return Variant(SafeArray::ofDoubles(std::move(bounds), std::move(numbers)));
        }
        std::vector<Variant> elements;
        // No kind follows the bounds of an empty array; reading one here would take the first
        // bytes of the next field.
        if (count == 0)
            return Variant(SafeArray(std::move(bounds), std::move(elements)));
        std::uint16_t first = reader_.u16();
        if (first == PACKED_VALUES)
            return Variant(SafeArray::ofPackedValues(std::move(bounds), packedValues(count)));
        // The count is read ahead to see whether this run fills the array, which needs its four
        // bytes to be there.
        if (first == RUN_OF_DOUBLES && reader_.remaining() >= 4) {
            // Numbers alone, in one run: kept packed, as they were sent.
            std::size_t run = runLength(count, sizeof(double));
            // For five elements, a run of five is kept in one piece. A run of two means that
            // something else follows, so its count is put back and appendElements reads it again.
            if (run == count) {
                PackedValues numbers;
                numbers.words.resize(count);
                std::memcpy(numbers.words.data(), reader_.bytes(count * sizeof(double)),
                            count * sizeof(double));
                return Variant(SafeArray::ofPackedValues(std::move(bounds), std::move(numbers)));
            }
            reader_.rewind(4);
        }
        // Made in place, cheaper than assigning each element of a made array.
        // An element takes at least two bytes unless it is in a run, so the
        // room made ahead is what the frame can hold at most.
        elements.reserve(std::min<std::size_t>(count, reader_.remaining() / 2 + 1));
        appendElements(elements, first, count, depth + 1);
        return Variant(SafeArray(std::move(bounds), std::move(elements)));
    }

    // The `count` values of an array held packed; every kind and word is
    // checked as a value of that kind would be.
    PackedValues packedValues(std::size_t count) {
        if (count < SHORTEST_RUN)
            throw FrameError("packed values for an array of " + std::to_string(count) + " elements");
        PackedValues values;
        const std::size_t texts = reader_.count(count, 4, "packed values' texts");
        values.texts.reserve(texts);
        for (std::size_t i = 0; i < texts; ++i)
            values.texts.push_back(sharedText(reader_.stringBytes()));
        // One byte of kind and eight of word for each element: 1,000 elements need 9,000 bytes.
        // The test comes before the vectors are filled to that size.
        if (std::uint64_t{count} * (1 + sizeof(std::uint64_t)) > reader_.remaining())
            throw FrameError("frame too short for its packed values");
        const std::uint8_t* kinds = reader_.bytes(count);
        values.kinds.assign(kinds, kinds + count);
        values.words.resize(count);
        if (!copyPackedWords(kinds, reader_.bytes(count * sizeof(std::uint64_t)), values.words.data(), count,
                             texts))
            throw FrameError("a packed value of a kind that cannot be packed, or that does not fit its kind");
        return values;
    }

    HRESULT status() { return reader_.i32(); }

    // Texts already made for this frame are shared by content: a column of
    // an array often repeats a few labels, and each repeat then costs no
    // allocation. The table is a direct-mapped cache of recent texts, so a
    // frame of texts that never repeat costs one look-up each and no more.
    Variant text() { return Variant(sharedText(reader_.stringBytes())); }
    SharedText sharedText(std::span<const std::uint8_t> bytes) {
        // An empty text is kept out of the table, so a fresh slot, whose text is empty, matches
        // nothing that is looked up.
        if (bytes.empty())
            return SharedText();
        if (recentTexts_.empty())
            recentTexts_.resize(RECENT_TEXTS);
        SharedText& slot = recentTexts_[hashOf(bytes) % RECENT_TEXTS];
        const std::u16string& held = slot.text();
        // Different texts can fall on the same slot, so the bytes decide and not the hash. On a
        // difference the new text takes the slot over; values made from the old one keep their
        // share of it.
        if (held.size() * 2 != bytes.size() || std::memcmp(held.data(), bytes.data(), bytes.size()) != 0)
            slot = SharedText(Reader::textOf(bytes));
        return slot;
    }

    Shape shape() {
        std::uint8_t shape = reader_.u8();
        if (shape > static_cast<std::uint8_t>(Shape::ConnectionPoint))
            throw FrameError("unknown interface shape");
        return static_cast<Shape>(shape);
    }

private:
    Reader reader_;
    ObjectMarshaler& marshaler_;
    std::size_t elements_ = 0;
    // A quick mix of a text's bytes, eight at a time; texts here are short.
    static std::size_t hashOf(std::span<const std::uint8_t> bytes) {
        // The length is mixed in because the words alone can be equal: a text of one unit, and one
        // of three whose first two are zero, give the same word below.
        std::uint64_t hash = bytes.size() * 0x9E3779B97F4A7C15ull;
        std::size_t i = 0;
        for (; i + 8 <= bytes.size(); i += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + i, 8);
            hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
            hash ^= hash >> 29;
        }
        if (i < bytes.size()) {
            // The last bytes, read at a fixed size: the last eight again when
            // there are that many, else the two, four or six there are.
            std::uint64_t word = 0;
            // Ten bytes were read as bytes 0 to 7 above and are read here as bytes 2 to 9. Six
            // bytes give four in low and two in high; two bytes give high alone.
            if (bytes.size() >= 8) {
                std::memcpy(&word, bytes.data() + bytes.size() - 8, 8);
            } else {
                std::uint32_t low = 0;
                std::uint16_t high = 0;
                if (bytes.size() >= 4)
                    std::memcpy(&low, bytes.data(), 4);
                if (bytes.size() % 4 == 2)
                    std::memcpy(&high, bytes.data() + bytes.size() - 2, 2);
                word = low | (std::uint64_t{high} << 32);
            }
            hash = (hash ^ word) * 0xC4CEB9FE1A85EC53ull;
        }
        // Every bit of the text reaches the low bits that pick a slot.
        hash ^= hash >> 33;
        hash *= 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 33;
        return static_cast<std::size_t>(hash);
    }

    // A Boolean travels as the 16-bit -1 or 0 of COM. Another non-zero number is refused, because
    // the Variant made here could only hold it as True and would lose it.
    Variant boolean() {
        std::int16_t flag = reader_.i16();
        if (flag != VARIANT_TRUE && flag != VARIANT_FALSE)
            throw FrameError("a Boolean that is neither True nor False");
        return Variant(flag == VARIANT_TRUE);
    }

    static constexpr std::size_t RECENT_TEXTS = 1024;
    std::vector<SharedText> recentTexts_;
};

void encodeExcepInfo(Writer& writer, const ExcepInfo& info) {
    writer.u16(info.code);
    writer.string(info.source);
    writer.string(info.description);
    writer.i32(info.scode);
}

// Picks the branch by the message's type while compiling. The body has no field tags, so the order
// of the writes is the format, and a change here needs the same change in decodeMessage. A new
// message type needs a branch in both.
void encodeBody(Encoder& encoder, const Message& message) {
    Writer& w = encoder.writer();
    std::visit(
        [&](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, Bootstrap>) {
                w.guid(m.clsid);
            } else if constexpr (std::is_same_v<T, ObjectReply>) {
                w.i32(m.status);
                encoder.object(m.object.unknown());
                w.u8(static_cast<std::uint8_t>(m.shape));
            } else if constexpr (std::is_same_v<T, Query> || std::is_same_v<T, CreateInstance> ||
                                 std::is_same_v<T, FindConnectionPoint>) {
                w.u64(m.object);
                w.guid(m.iid);
            } else if constexpr (std::is_same_v<T, QueryReply>) {
                w.i32(m.status);
                w.u8(static_cast<std::uint8_t>(m.shape));
            } else if constexpr (std::is_same_v<T, Lookup>) {
                w.u64(m.object);
                w.guid(m.iid);
                w.u32(m.lcid);
                // decodeMessage refuses an empty list too, so the failure shows at the caller, as
                // an invalid argument, and not at the peer.
                if (m.names.empty() || m.names.size() > MAX_NAMES)
                    throw FrameError("a name lookup of " + std::to_string(m.names.size()) + " names",
                                     E_INVALIDARG);
                w.u32(static_cast<std::uint32_t>(m.names.size()));
                for (const auto& name : m.names)
                    w.string(name);
            } else if constexpr (std::is_same_v<T, LookupReply>) {
                w.i32(m.status);
                w.u32(static_cast<std::uint32_t>(m.ids.size()));
                for (DispId id : m.ids)
                    w.i32(id);
            } else if constexpr (std::is_same_v<T, Invoke>) {
                if (m.args.size() > MAX_ARGUMENTS)
                    throw FrameError("a call of more than " + std::to_string(MAX_ARGUMENTS) + " arguments",
                                     DISP_E_BADPARAMCOUNT);
                w.u64(m.object);
                w.guid(m.iid);
                w.i32(m.member);
                w.u32(m.lcid);
                w.u16(m.flags);
                w.u8(m.options);
                w.u32(static_cast<std::uint32_t>(m.args.size()));
                for (std::size_t i = 0; i < m.args.size(); ++i) {
                    // byRef may be shorter than args, even empty; arguments beyond its end go by
                    // value.
                    w.u8(i < m.byRef.size() && m.byRef[i] ? 1 : 0);
                    encoder.value(m.args[i], 0);
                }
                w.u32(static_cast<std::uint32_t>(m.namedIds.size()));
                for (DispId id : m.namedIds)
                    w.i32(id);
            } else if constexpr (std::is_same_v<T, InvokeReply>) {
                w.i32(m.status);
                encoder.value(m.result, 0);
                w.u32(static_cast<std::uint32_t>(m.changed.size()));
                for (const auto& changed : m.changed) {
                    w.u32(changed.index);
                    encoder.value(changed.value, 0);
                }
                // A flag of one byte says whether the optional part follows; when it does not,
                // nothing is written in its place.
                w.u8(m.exception ? 1 : 0);
                if (m.exception)
                    encodeExcepInfo(w, *m.exception);
                w.u32(m.argumentError);
                w.u8(m.errorInfo ? 1 : 0);
                if (m.errorInfo) {
                    w.guid(m.errorInfo->interfaceId);
                    w.string(m.errorInfo->source);
                    w.string(m.errorInfo->description);
                }
            } else if constexpr (std::is_same_v<T, Release>) {
                w.u64(m.object);
                w.u32(m.count);
            } else if constexpr (std::is_same_v<T, Advise>) {
                w.u64(m.object);
                encoder.object(m.sink.unknown());
            } else if constexpr (std::is_same_v<T, AdviseReply>) {
                w.i32(m.status);
                w.u32(m.cookie);
            } else if constexpr (std::is_same_v<T, Unadvise>) {
                w.u64(m.object);
                w.u32(m.cookie);
            } else if constexpr (std::is_same_v<T, StatusReply>) {
                w.i32(m.status);
            } else if constexpr (std::is_same_v<T, GetConnectionInterface>) {
                w.u64(m.object);
            } else if constexpr (std::is_same_v<T, GuidReply>) {
                w.i32(m.status);
                w.guid(m.iid);
            } else if constexpr (std::is_same_v<T, LockServer>) {
                w.u64(m.object);
                w.u8(m.lock ? 1 : 0);
            }
        },
        message);
}

// Another number means that the bytes are not what the field expects, and it is refused rather
// than taken as true.
bool flag(Reader& reader) {
    std::uint8_t value = reader.u8();
    if (value > 1)
        throw FrameError("a flag that is neither 0 nor 1");
    return value == 1;
}

ExcepInfo decodeExcepInfo(Reader& reader) {
    ExcepInfo info;
    info.code = reader.u16();
    info.source = reader.string();
    info.description = reader.string();
    info.scode = reader.i32();
    return info;
}

// Fields are read in statements of their own, because their order is the order in the frame and
// C++ leaves the order of function arguments open. The exception at the end is for a kind without
// a case. Bytes left over are dealt with in decodeBody.
Message decodeMessage(Kind kind, Decoder& decoder) {
    Reader& r = decoder.reader();
    switch (kind) {
    case Kind::Bootstrap:
        return Bootstrap{r.guid()};
    case Kind::ObjectReply: {
        ObjectReply m;
        m.status = decoder.status();
        m.object = decoder.object(VarType::Unknown);
        m.shape = decoder.shape();
        return m;
    }
    case Kind::Query: {
        Query m;
        m.object = r.u64();
        m.iid = r.guid();
        return m;
    }
    case Kind::QueryReply: {
        QueryReply m;
        m.status = decoder.status();
        m.shape = decoder.shape();
        return m;
    }
    case Kind::Lookup: {
        Lookup m;
        m.object = r.u64();
        m.iid = r.guid();
        m.lcid = r.u32();
        std::size_t count = r.count(MAX_NAMES, 4, "name lookup");
        if (count == 0)
            throw FrameError("a name lookup without a name");
        m.names.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            m.names.push_back(r.string());
        return m;
    }
    case Kind::LookupReply: {
        LookupReply m;
        m.status = decoder.status();
        std::size_t count = r.count(MAX_NAMES, 4, "name lookup's answer");
        m.ids.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            m.ids.push_back(r.i32());
        return m;
    }
    case Kind::Invoke: {
        Invoke m;
        m.object = r.u64();
        m.iid = r.guid();
        m.member = r.i32();
        m.lcid = r.u32();
        m.flags = r.u16();
        // At least one of the four low bits must be set and no other, so 0 and 16 are both
        // refused.
        if (m.flags == 0 || (m.flags & ~0x0Fu))
            throw FrameError("a call of unknown kind " + std::to_string(m.flags));
        m.options = r.u8();
        if (m.options & ~0x0Fu)
            throw FrameError("a call with unknown options");
        // Three bytes are the least an argument takes: its flag and a kind, as for a blank.
        std::size_t count = r.count(MAX_ARGUMENTS, 3, "arguments");
        m.args.reserve(count);
        m.byRef.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            m.byRef.push_back(flag(r));
            m.args.push_back(decoder.value(0));
        }
        std::size_t named = r.count(count, 4, "named arguments");
        m.namedIds.reserve(named);
        for (std::size_t i = 0; i < named; ++i)
            m.namedIds.push_back(r.i32());
        return m;
    }
    case Kind::InvokeReply: {
        InvokeReply m;
        m.status = decoder.status();
        m.result = decoder.value(0);
        // Six bytes are the least here: four for the index and two for the kind of the value.
        std::size_t count = r.count(MAX_ARGUMENTS, 6, "changed arguments");
        m.changed.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            ChangedArgument changed;
            changed.index = r.u32();
            changed.value = decoder.value(0);
            m.changed.push_back(std::move(changed));
        }
        if (flag(r))
            m.exception = decodeExcepInfo(r);
        m.argumentError = r.u32();
        if (flag(r)) {
            ErrorInfo info;
            info.interfaceId = r.guid();
            info.source = r.string();
            info.description = r.string();
            m.errorInfo = std::move(info);
        }
        return m;
    }
    case Kind::Release: {
        Release m;
        m.object = r.u64();
        m.count = r.u32();
        if (m.count == 0)
            throw FrameError("a release of no reference");
        return m;
    }
    case Kind::CreateInstance: {
        CreateInstance m;
        m.object = r.u64();
        m.iid = r.guid();
        return m;
    }
    case Kind::FindConnectionPoint: {
        FindConnectionPoint m;
        m.object = r.u64();
        m.iid = r.guid();
        return m;
    }
    case Kind::Advise: {
        Advise m;
        m.object = r.u64();
        m.sink = decoder.object(VarType::Unknown);
        return m;
    }
    case Kind::AdviseReply: {
        AdviseReply m;
        m.status = decoder.status();
        m.cookie = r.u32();
        return m;
    }
    case Kind::Unadvise: {
        Unadvise m;
        m.object = r.u64();
        m.cookie = r.u32();
        return m;
    }
    case Kind::StatusReply:
        return StatusReply{decoder.status()};
    case Kind::GetConnectionInterface:
        return GetConnectionInterface{r.u64()};
    case Kind::GuidReply: {
        GuidReply m;
        m.status = decoder.status();
        m.iid = r.guid();
        return m;
    }
    case Kind::LockServer: {
        LockServer m;
        m.object = r.u64();
        m.lock = flag(r);
        return m;
    }
    }
    throw FrameError("a frame of unknown kind " + std::to_string(static_cast<unsigned>(kind)));
}

// Applies the tests of Encoder::value for kinds, nesting and dimensions without writing anything.
// It answers with an HRESULT instead of an exception and stops at the first element that fails.
HRESULT checkValue(const Variant& value, std::size_t depth) {
    switch (value.type()) {
    case VarType::Empty:
    case VarType::Null:
    case VarType::I2:
    case VarType::I4:
    case VarType::R4:
    case VarType::R8:
    case VarType::Currency:
    case VarType::Date:
    case VarType::BStr:
    case VarType::Error:
    case VarType::Bool:
    case VarType::Dispatch:
    case VarType::Unknown:
        return S_OK;
    default:
        break;
    }
    if (!value.holdsArray() || depth >= MAX_NESTING || value.array().dimensions() > MAX_DIMENSIONS)
        return DISP_E_BADVARTYPE;
    if (value.array().packedValues())
        return S_OK;
    for (const auto& element : value.array().elements())
        if (HRESULT hr = checkValue(element, depth + 1); failed(hr))
            return hr;
    return S_OK;
}

} // namespace

// The kind is the position of the type in Message plus 1, so the first alternative is 1, and 0 is
// left over as a kind that decodeBody refuses. The alternatives and the enumerators must therefore
// stand in the same order.
Kind kindOf(const Message& message) {
    return static_cast<Kind>(message.index() + 1);
}

// A new kind of reply must be added to this list; one left out is not taken for a reply.
bool isReply(Kind kind) {
    switch (kind) {
    case Kind::ObjectReply:
    case Kind::QueryReply:
    case Kind::LookupReply:
    case Kind::InvokeReply:
    case Kind::AdviseReply:
    case Kind::StatusReply:
    case Kind::GuidReply:
        return true;
    default:
        return false;
    }
}

std::vector<std::uint8_t> encodeFrame(const Message& message, std::uint32_t callId,
                                      ObjectMarshaler& marshaler) {
    std::vector<std::uint8_t> frame;
    frame.reserve(128);
    Encoder encoder(frame, marshaler);
    Writer& w = encoder.writer();
    w.u32(0); // the body's length, filled in below
    // Length, version, kind and call id make 12 bytes, which HEADER_BYTES must match, as the
    // body's length is worked out from it.
    w.u16(VERSION);
    w.u16(static_cast<std::uint16_t>(kindOf(message)));
    w.u32(callId);
    try {
        encodeBody(encoder, message);
        w.finish();
        // Inside the try as well, since a frame that turns out too large has exported its objects
        // just the same.
        if (frame.size() - HEADER_BYTES > MAX_BODY_BYTES)
            throw FrameError("a frame too large to be sent", E_OUTOFMEMORY);
    } catch (...) {
        // The peer will not see these references and so cannot release them; without this step the
        // objects would stay exported on its behalf.
        for (const auto& ref : encoder.exported())
            marshaler.abandonExport(ref);
        throw;
    }
    std::uint32_t length = static_cast<std::uint32_t>(frame.size() - HEADER_BYTES);
    // Lowest byte first, whatever the machine's own order: a body of 300 bytes, 0x012C, starts the
    // frame with 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        frame[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
    return frame;
}

Message decodeBody(const FrameHeader& header, std::span<const std::uint8_t> body,
                   ObjectMarshaler& marshaler) {
    // LockServer is the highest kind accepted; one added behind it must take its place in this
    // test. The number is tested before the cast, so decodeMessage is called only with kinds in
    // range.
    if (header.kind == 0 || header.kind > static_cast<std::uint16_t>(Kind::LockServer))
        throw FrameError("a frame of unknown kind " + std::to_string(header.kind));
    if (body.size() != header.bodyLength)
        throw FrameError("a frame whose body is not as long as its header says");
    Decoder decoder(body, marshaler);
    Message message = decodeMessage(static_cast<Kind>(header.kind), decoder);
    // Comes after the whole message is read: bytes left over mean that the two ends do not agree
    // on the fields of this kind.
    decoder.reader().expectEnd();
    return message;
}

// Lets a caller learn beforehand whether a value can be sent, with nothing exported. The limits on
// elements and on the frame's size are applied in encodeFrame, so S_OK speaks for kinds, nesting
// and dimensions alone.
HRESULT checkTravels(const Variant& value) {
    return checkValue(value, 0);
}

} // namespace com::wire
