/*
 * Keeps a column's values in blocks of 64 rows, found by splitting row - 1 into a block number and
 * a place within the block. Single values pass through value and set, whole runs through
 * setPacked, and clear empties a span. Each writer keeps four things in step: a row's kind, its
 * word, the block's count of values and the bit that marks texts and errors. The count tells when
 * a block can be dropped, and the bits let bulk copying find the words it has to replace.
 */
#include "servers/excel/column_values.h"

#include "platform/com/variant.h"
#include "platform/typelib/excel_library.h"

#include <algorithm>
#include <stdexcept>

namespace excelserver {

namespace {

constexpr std::uint8_t packed(com::VarType type) {
    return static_cast<std::uint8_t>(type);
}
// The header spells the packed kinds as plain numbers. This ties them to the variant types, so a
// mismatch stops the build instead of mislabelling values.
static_assert(packedEmpty == packed(com::VarType::Empty) && packedNumber == packed(com::VarType::R8) &&
              packedText == packed(com::VarType::BStr) && packedError == packed(com::VarType::Error) &&
              packedBoolean == packed(com::VarType::Bool));

std::uint8_t packedKindOf(CellValue::Kind kind) {
    switch (kind) {
    case CellValue::Kind::Empty:
        return packedEmpty;
    case CellValue::Kind::Number:
        return packedNumber;
    case CellValue::Kind::Text:
        return packedText;
    case CellValue::Kind::Boolean:
        return packedBoolean;
    case CellValue::Kind::Error:
        return packedError;
    }
    return packedEmpty;
}

// These are the two kinds whose stored word is not the packed one: a text's word is 0 and an
// error's is its place in CellError, so appendPacked has to work out both.
bool isTextOrError(std::uint8_t kind) {
    return kind == packedText || kind == packedError;
}

} // namespace

CellValue ColumnValues::value(int row) const {
    const auto index = static_cast<std::size_t>(row - 1);
    // Row 130 has index 129, which is place 1 of block 2. For a row below 1 the index has wrapped
    // to a huge number, so the row itself is tested before the block is used.
    const std::size_t block = index / blockRows;
    if (row < 1 || block >= blocks_.size() || !blocks_[block])
        return {};
    const Block& held = *blocks_[block];
    const std::size_t at = index % blockRows;
    const std::uint64_t word = held.words[at];
    switch (held.kinds[at]) {
    case packedNumber:
        return CellValue::number(std::bit_cast<double>(word));
    case packedText:
        // The texts array exists whenever a row's kind is packedText, because the writers store a
        // text through madeTexts.
        return CellValue::text((*held.texts)[at]);
    case packedBoolean:
        return CellValue::boolean(word != 0);
    case packedError:
        return CellValue::error(static_cast<CellError>(word));
    default:
        return {};
    }
}

void ColumnValues::set(int row, CellValue value) {
    if (row < 1)
        throw std::out_of_range("a row outside the sheet");
    const auto index = static_cast<std::size_t>(row - 1);
    const std::size_t block = index / blockRows;
    const std::size_t at = index % blockRows;
    if (value.isEmpty()) {
        // An empty value is handled before madeBlock, so emptying a row never creates a block.
        // Going through clear also drops the block if this was its last value.
        if (block < blocks_.size() && blocks_[block])
            clear(row, row);
        return;
    }
    Block& held = madeBlock(block);
    // The count grows only when an empty row is filled; replacing a value leaves it alone. An old
    // text is let go here because a new number, logical value or error would not overwrite its
    // slot.
    if (held.kinds[at] == packedEmpty)
        ++held.values;
    else if (held.kinds[at] == packedText)
        (*held.texts)[at] = {};
    held.kinds[at] = packedKindOf(value.kind());
    held.setLookedUp(at, isTextOrError(held.kinds[at]));
    if (value.kind() == CellValue::Kind::Text) {
        held.madeTexts()[at] = value.sharedText();
        held.words[at] = 0;
    } else {
        held.words[at] = value.word();
    }
}

void ColumnValues::clear(int firstRow, int lastRow) {
    firstRow = std::max(firstRow, 1);
    for (int row = firstRow; row <= lastRow;) {
        const auto index = static_cast<std::size_t>(row - 1);
        const std::size_t block = index / blockRows;
        // Blocks past the end of the vector were never made, so the remaining rows are already
        // empty.
        if (block >= blocks_.size())
            return;
        const std::size_t from = index % blockRows;
        // One past the last place to clear in this block. Clearing rows 60 to 70 takes places 59
        // to 63 of the first block, moves on five rows to row 65, then takes places 0 to 5 of the
        // next.
        const std::size_t to =
            std::min<std::size_t>(blockRows, from + static_cast<std::size_t>(lastRow - row) + 1);
        if (Block* held = blocks_[block].get()) {
            for (std::size_t at = from; at < to; ++at) {
                if (held->kinds[at] == packedEmpty)
                    continue;
                if (held->kinds[at] == packedText)
                    (*held->texts)[at] = {};
                held->setLookedUp(at, false);
                held->kinds[at] = packedEmpty;
                held->words[at] = 0;
                --held->values;
            }
            // The slot stays in the vector as a null pointer, which value and appendPacked read as
            // 64 empty rows.
            if (held->values == 0)
                blocks_[block].reset();
        }
        row += static_cast<int>(to - from);
    }
}

void ColumnValues::setPacked(int firstRow, std::size_t count, const std::uint8_t* kinds,
                             const std::uint64_t* words, const std::vector<com::SharedText>& texts) {
    if (firstRow < 1)
        throw std::out_of_range("a row outside the sheet");
    // Ten rows from row 60 arrive as two stretches of five: places 59 to 63 of block 0 with done
    // 0, then places 0 to 4 of block 1 with done 5.
    forEachStretch(
        firstRow, count, [&](std::size_t block, std::size_t from, std::size_t length, std::size_t done) {
            const std::uint8_t* blockKinds = kinds ? kinds + done : nullptr;
            const std::uint64_t* blockWords = words + done;
            // A stretch of nothing but empties goes to clear, so no block is made just to hold
            // them.
            const bool allEmpty = blockKinds && std::all_of(blockKinds, blockKinds + length,
                                                            [](std::uint8_t k) { return k == packedEmpty; });
            if (allEmpty) {
                const int row = firstRow + static_cast<int>(done);
                clear(row, row + static_cast<int>(length) - 1);
                return;
            }
            Block& held = madeBlock(block);
            if (!blockKinds) {
                // Numbers alone: their words are their bits, as kept here.
                for (std::size_t at = from; at < from + length; ++at) {
                    // The old kind must be read before it is overwritten, since it tells whether
                    // the count grows and whether a text has to be let go.
                    if (held.kinds[at] == packedEmpty)
                        ++held.values;
                    else if (held.kinds[at] == packedText)
                        (*held.texts)[at] = {};
                    held.kinds[at] = packedNumber;
                }
                std::copy(blockWords, blockWords + length,
                          held.words.begin() + static_cast<std::ptrdiff_t>(from));
                // A whole block is treated apart because shifting a 64-bit word by 64 is
                // undefined. Otherwise only the stretch's own bits are cleared: length 2 from
                // place 3 clears bits 3 and 4.
                if (length == blockRows)
                    held.lookedUp = 0;
                else
                    held.lookedUp &= ~(((std::uint64_t{1} << length) - 1) << from);
            } else {
                for (std::size_t i = 0; i < length; ++i) {
                    const std::size_t at = from + i;
                    const std::uint8_t kind = blockKinds[i];
                    if (held.kinds[at] == packedText)
                        (*held.texts)[at] = {};
                    if (kind == packedEmpty) {
                        if (held.kinds[at] != packedEmpty)
                            --held.values;
                        held.kinds[at] = packedEmpty;
                        held.words[at] = 0;
                        held.setLookedUp(at, false);
                        continue;
                    }
                    if (held.kinds[at] == packedEmpty)
                        ++held.values;
                    held.kinds[at] = kind;
                    held.setLookedUp(at, isTextOrError(kind));
                    if (kind == packedText) {
                        held.madeTexts()[at] = texts[blockWords[i]];
                        held.words[at] = 0;
                    } else if (kind == packedError) {
                        // Turns the automation code back into a place in CellError: 0x800A07FA
                        // less the base is 2042, which finds NotAvailable and is stored as 6.
                        held.words[at] = static_cast<std::uint64_t>(*cellErrorFromNumber(
                            static_cast<int>(static_cast<std::uint32_t>(blockWords[i]) -
                                             typelib::excel::constants::errorValueBase)));
                    } else {
                        held.words[at] = blockWords[i];
                    }
                }
                if (held.values == 0)
                    blocks_[block].reset();
            }
        });
}

// Growing the vector fills the gap with null pointers, so a value far down the column costs one
// block and not all those above it. Blocks are held by pointer, so they stay where they are when
// the vector is resized.
ColumnValues::Block& ColumnValues::madeBlock(std::size_t block) {
    if (block >= blocks_.size())
        blocks_.resize(block + 1);
    if (!blocks_[block])
        blocks_[block] = std::make_unique<Block>();
    return *blocks_[block];
}

} // namespace excelserver
