#pragma once

#include "platform/com/object_reference.h"
#include "platform/com/shared_text.h"
#include "platform/com/variant.h"
#include "platform/com/wire_bytes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace com::wire {

// Reads values and object references from a body, checking each as it
// goes, and imports the objects they name.
class ValueDecoder {
public:
    ValueDecoder(std::span<const std::uint8_t> body, ObjectMarshaler& marshaler)
        : reader_(body), marshaler_(marshaler) {}
    ValueDecoder(const ValueDecoder&) = delete;
    ValueDecoder& operator=(const ValueDecoder&) = delete;

    Reader& reader() { return reader_; }

    ObjectRef reference();
    Variant object(VarType kind) { return marshaler_.importObject(reference(), kind); }
    Variant value(std::size_t depth) { return valueOf(reader_.u16(), depth); }

private:
    Variant valueOf(std::uint16_t type, std::size_t depth);
    Variant array(std::uint16_t type, std::size_t depth);
    void appendElements(std::vector<Variant>& elements, std::uint16_t type, std::size_t count,
                        std::size_t depth);
    std::size_t runLength(std::size_t left, std::size_t itemBytes);
    PackedValues packedValues(std::size_t count);
    Variant text() { return Variant(sharedText(reader_.stringBytes())); }
    SharedText sharedText(std::span<const std::uint8_t> bytes);
    Variant boolean();

    Reader reader_;
    ObjectMarshaler& marshaler_;
    std::size_t elements_ = 0;
    // Texts already made for this frame, by content (see sharedText). The
    // table grows with the texts the frame holds, so that a frame of few
    // texts sets up few slots.
    static constexpr std::size_t FIRST_RECENT_TEXTS = 4;
    static constexpr std::size_t MOST_RECENT_TEXTS = 1024;
    static_assert(MOST_RECENT_TEXTS == FIRST_RECENT_TEXTS << 8,
                  "the table grows fourfold to its largest size");
    void growRecentTexts();
    // The first table is the decoder's own, so that a frame of one or two
    // texts allocates none; a larger one is made when it grows.
    std::array<SharedText, FIRST_RECENT_TEXTS> firstTexts_;
    std::vector<SharedText> grownTexts_;
    std::span<SharedText> recentTexts_;
    std::size_t textsHeld_ = 0;
    static constexpr std::size_t PROBES = 4;
};

} // namespace com::wire
