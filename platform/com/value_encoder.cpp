/*
 * Turns values and object references into the bytes of a frame. value() writes a kind and its
 * payload and passes arrays to array(), which checks and counts them, writes their bounds, then
 * picks the cheapest form their storage allows. Mixed elements go through elements() and
 * element(), which falls back to value(), so nested arrays recurse with a greater depth. The
 * element total and the exported references build up over the encoder's whole life. A FrameError
 * can leave a half-written value behind, so the frame must then be dropped and its references
 * taken back.
 */
#include "platform/com/value_encoder.h"

#include "platform/com/value_format.h"

#include <cstring>
#include <string>

namespace com::wire {

void ValueEncoder::object(IUnknown* object) {
    if (!object) {
        writer_.u8(static_cast<std::uint8_t>(Owner::None));
        return;
    }
    ObjectRef ref = marshaler_.exportObject(object);
    // Recorded before any byte is written, so a failure to grow the buffer still leaves the
    // reference known to exported().
    if (ref.owner == Owner::Sender)
        exported_.add(ref);
    writer_.u8(static_cast<std::uint8_t>(ref.owner));
    writer_.u64(ref.id);
    if (ref.owner == Owner::Sender)
        writer_.u8(ref.shapes);
}

void ValueEncoder::value(const Variant& value, std::size_t depth) {
    VarType type = value.type();
    // The kind goes out before an array is checked, so a refused value has already added two
    // bytes.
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
        // Kinds that cannot travel land here too; array() throws for them.
        array(value, depth);
        return;
    }
}

void ValueEncoder::array(const Variant& value, std::size_t depth) {
    // Scalars never get this far, so Refusal::None means that value.array() below is the value's
    // own array.
    switch (refusalOf(value, depth)) {
    case Refusal::None:
        break;
    case Refusal::Kind:
        throw FrameError(std::string("a value of kind ") + typeName(value.type()) + " cannot be sent",
                         DISP_E_BADVARTYPE);
    case Refusal::Nesting:
        throw FrameError("arrays nested too deep to be sent", DISP_E_BADVARTYPE);
    case Refusal::Dimensions:
        throw FrameError("an array of too many dimensions to be sent", DISP_E_BADVARTYPE);
    }
    const SafeArray& array = value.array();
    // Nested arrays add to the same total: three elements, one of them an array of two, count as
    // five. The check precedes reserve() so that a refused array claims no room.
    elements_ += array.count();
    if (elements_ > MAX_ELEMENTS)
        throw FrameError("arrays of too many elements to be sent", E_OUTOFMEMORY);
    // Most arrays of values are of numbers: room for ten bytes an element
    // (a kind and a double) at once. Numbers held packed are copied in
    // one piece below.
    const PackedValues* packed = array.packedValues();
    // Six bytes cover a run's tag and count; bytes() makes room for the numbers themselves. A
    // mixed array of 100 elements in two dimensions reserves 1000 + 16 + 1 bytes. Longer elements
    // still fit, as each write checks for room.
    writer_.reserve((value.isArrayOfDoubles() || packed ? 6 : array.count() * 10) + 8 * array.dimensions() +
                    1);
    writer_.u8(static_cast<std::uint8_t>(array.dimensions()));
    for (const auto& bound : array.bounds()) {
        writer_.i32(bound.lowerBound);
        writer_.u32(bound.count);
    }
    if (value.isArrayOfDoubles()) {
        const std::vector<double>& numbers = array.doubles();
        // No run tag is needed here, since the kind written by value() already says that doubles
        // follow.
        writer_.bytes(numbers.data(), numbers.size() * sizeof(double));
        return;
    }
    if (packed) {
        packedValues(*packed);
        return;
    }
    elements(array.elements(), depth + 1);
}

// One element outside a run: the common kinds written in one go, the rest
// as any value.
void ValueEncoder::element(const Variant& element, std::size_t depth) {
    const VarType type = element.type();
    switch (type) {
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
        // True is -1, so its second field is 0xFFFF.
        const std::uint16_t field[2] = {static_cast<std::uint16_t>(type),
                                        static_cast<std::uint16_t>(element.boolean())};
        std::memcpy(writer_.place(4), field, 4);
        return;
    }
    case VarType::BStr: {
        const std::u16string& text = element.string();
        // The layout must match what value() writes for a text: the count is in UTF-16 units, not
        // bytes. A text of three units takes 2 + 4 + 6 = 12 bytes.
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

// An array of values held packed: numbers alone as one run, as the values
// they stand for would be written; values of several kinds as they are
// held. An array of one element is written as that element.
void ValueEncoder::packedValues(const PackedValues& values) {
    const std::size_t count = values.words.size();
    // No elements write nothing, and a single one goes out under its own kind, because a run
    // counts two or more.
    if (count < SHORTEST_RUN) {
        for (std::size_t i = 0; i < count; ++i)
            element(values.valueAt(i), 0);
        return;
    }
    if (values.kinds.empty()) {
        writer_.u16(RUN_OF_DOUBLES);
        writer_.u32(static_cast<std::uint32_t>(count));
    } else {
        writer_.u16(PACKED_VALUES);
        writer_.u32(static_cast<std::uint32_t>(values.texts.size()));
        for (const SharedText& text : values.texts)
            writer_.string(text.text());
        writer_.bytes(values.kinds.data(), count);
    }
    // The words come last in both layouts. A run of three doubles takes 2 + 4 + 24 = 30 bytes.
    writer_.bytes(values.words.data(), count * sizeof(std::uint64_t));
}

void ValueEncoder::elements(std::span<const Variant> elements, std::size_t depth) {
    const std::size_t count = elements.size();
    std::size_t i = 0;
    while (i < count) {
        const VarType type = elements[i].type();
        // A run starts only where the next element has the same kind. The elements 1.5, 2.5, a
        // text and a blank give a run of two doubles, then the text and the blank one by one.
        if ((type != VarType::R8 && type != VarType::Empty) || i + 1 == count ||
            elements[i + 1].type() != type) {
            element(elements[i], depth);
            ++i;
            continue;
        }
        // A run: its count is known once its last element is written.
        writer_.u16(type == VarType::R8 ? RUN_OF_DOUBLES : RUN_OF_EMPTY);
        // An offset is kept rather than a pointer, because growing the buffer can move it.
        const std::size_t countAt = writer_.size();
        writer_.u32(0);
        const std::size_t first = i;
        if (type == VarType::R8) {
            // Claims room as if all remaining elements were doubles, so the loop needs no checks.
            // With ten left and four of them doubles, 80 bytes are placed and 48 given back.
            // Nothing else may be written until unplace() has run, or it would land after the
            // unused room.
            std::uint8_t* out = writer_.place((count - first) * sizeof(double));
            for (; i < count && elements[i].type() == VarType::R8; ++i) {
                const double number = elements[i].r8();
                std::memcpy(out + (i - first) * sizeof(double), &number, sizeof(double));
            }
            writer_.unplace((count - i) * sizeof(double));
        } else {
            // Blanks have no payload, so the count alone stands for them.
            while (i < count && elements[i].type() == VarType::Empty)
                ++i;
        }
        writer_.u32At(countAt, static_cast<std::uint32_t>(i - first));
    }
}

} // namespace com::wire
