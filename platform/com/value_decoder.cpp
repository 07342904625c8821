#include "platform/com/value_decoder.h"

#include "platform/com/packed_values.h"
#include "platform/com/value_format.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace com::wire {

namespace {

// A quick mix of a text's bytes, eight at a time; texts here are short.
std::size_t hashOf(std::span<const std::uint8_t> bytes) {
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

} // namespace

ObjectRef ValueDecoder::reference() {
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

Variant ValueDecoder::valueOf(std::uint16_t type, std::size_t depth) {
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
        return array(type, depth);
    }
}

Variant ValueDecoder::array(std::uint16_t type, std::size_t depth) {
    if (type != ARRAY_OF_VARIANTS && type != ARRAY_OF_DOUBLES)
        throw FrameError("a value of unknown kind " + std::to_string(type));
    if (depth >= MAX_NESTING)
        throw FrameError("arrays nested too deep");
    std::size_t dimensions = reader_.u8();
    if (dimensions > MAX_DIMENSIONS)
        throw FrameError("an array of too many dimensions");
    std::vector<ArrayBound> bounds(dimensions);
    std::uint64_t total = dimensions == 0 ? 0 : 1;
    for (auto& bound : bounds) {
        bound.lowerBound = reader_.i32();
        bound.count = reader_.u32();
        if (std::int64_t{bound.lowerBound} + std::int64_t{bound.count} - 1 > INT32_MAX)
            throw FrameError("an array bound out of range");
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
    if (count == 0)
        return Variant(SafeArray(std::move(bounds), std::move(elements)));
    std::uint16_t first = reader_.u16();
    if (first == PACKED_VALUES)
        return Variant(SafeArray::ofPackedValues(std::move(bounds), packedValues(count)));
    if (first == RUN_OF_DOUBLES && reader_.remaining() >= 4) {
        // Numbers alone, in one run: kept packed, as they were sent.
        std::size_t run = runLength(count, sizeof(double));
        if (run == count) {
            PackedValues numbers;
            numbers.words.resize(count);
            std::memcpy(numbers.words.data(), reader_.bytes(count * sizeof(double)), count * sizeof(double));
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

void ValueDecoder::appendElements(std::vector<Variant>& elements, std::uint16_t type, std::size_t count,
                                  std::size_t depth) {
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
                std::memcpy(&number, at + k * sizeof(double), sizeof(double));
                elements.emplace_back(number);
            }
            made += run;
            break;
        }
        case RUN_OF_EMPTY: {
            const std::size_t run = runLength(count - made, 0);
            elements.resize(elements.size() + run);
            made += run;
            break;
        }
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

std::size_t ValueDecoder::runLength(std::size_t left, std::size_t itemBytes) {
    std::uint32_t run = reader_.u32();
    if (run < SHORTEST_RUN || run > left)
        throw FrameError("a run of " + std::to_string(run) + " elements where " + std::to_string(left) +
                         " are left");
    if (std::uint64_t{run} * itemBytes > reader_.remaining())
        throw FrameError("frame too short for its run of elements");
    return run;
}

// The `count` values of an array held packed; every kind and word is
// checked as a value of that kind would be.
PackedValues ValueDecoder::packedValues(std::size_t count) {
    if (count < SHORTEST_RUN)
        throw FrameError("packed values for an array of " + std::to_string(count) + " elements");
    PackedValues values;
    const std::size_t texts = reader_.count(count, 4, "packed values' texts");
    values.texts.reserve(texts);
    for (std::size_t i = 0; i < texts; ++i)
        values.texts.push_back(sharedText(reader_.stringBytes()));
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

// Texts already made for this frame are shared by content: a column of
// an array often repeats a few labels, and each repeat then costs no
// allocation. The table is a cache of recent texts, looked up in a few
// neighbouring slots, so a frame of texts that never repeat costs a few
// comparisons each and no more. It starts small and grows fourfold, up to
// its largest size, while half of its slots are taken. A new text whose few
// slots are all taken takes the place of the first.
SharedText ValueDecoder::sharedText(std::span<const std::uint8_t> bytes) {
    if (bytes.empty())
        return SharedText();
    if (textsHeld_ * 2 >= recentTexts_.size() && recentTexts_.size() < MOST_RECENT_TEXTS)
        growRecentTexts();
    const std::size_t mask = recentTexts_.size() - 1;
    const std::size_t first = hashOf(bytes) & mask;
    for (std::size_t probe = 0; probe < PROBES; ++probe) {
        SharedText& slot = recentTexts_[(first + probe) & mask];
        const std::u16string& held = slot.text();
        if (held.empty()) {
            slot = SharedText(Reader::textOf(bytes));
            ++textsHeld_;
            return slot;
        }
        if (held.size() * 2 == bytes.size() && std::memcmp(held.data(), bytes.data(), bytes.size()) == 0)
            return slot;
    }
    SharedText& replaced = recentTexts_[first];
    replaced = SharedText(Reader::textOf(bytes));
    return replaced;
}

void ValueDecoder::growRecentTexts() {
    if (recentTexts_.empty()) {
        recentTexts_ = firstTexts_;
        return;
    }
    std::vector<SharedText> grown(recentTexts_.size() * 4);
    const std::size_t mask = grown.size() - 1;
    for (SharedText& held : recentTexts_) {
        const std::u16string& text = held.text();
        if (text.empty())
            continue;
        const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size() * 2);
        // The larger table is at most a quarter full: a free slot is near.
        std::size_t at = hashOf(bytes) & mask;
        while (!grown[at].text().empty())
            at = (at + 1) & mask;
        grown[at] = std::move(held);
    }
    grownTexts_ = std::move(grown);
    recentTexts_ = grownTexts_;
}

Variant ValueDecoder::boolean() {
    std::int16_t flag = reader_.i16();
    if (flag != VARIANT_TRUE && flag != VARIANT_FALSE)
        throw FrameError("a Boolean that is neither True nor False");
    return Variant(flag == VARIANT_TRUE);
}

} // namespace com::wire
