#pragma once

#include "servers/excel/cell_value.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

namespace excelserver {

// The values of one column of a sheet, in blocks of rows that are made when
// a value first lands in them and let go when their last value leaves.
// Each row has a kind and a word as com::PackedValues carries them (the
// word of a text is kept apart with the text), so that reading a column's
// rows in bulk is a copy; platform/com/packed_values.h tells the rest of
// their way to a client.
class ColumnValues {
public:
    static constexpr int blockRows = 64;

    ColumnValues() = default;
    ColumnValues(const ColumnValues&) = delete;
    ColumnValues& operator=(const ColumnValues&) = delete;
    ColumnValues(ColumnValues&&) noexcept = default;
    ColumnValues& operator=(ColumnValues&&) noexcept = default;

    // Rows count from 1; a row without a value is empty.
    CellValue value(int row) const;
    // An empty value takes the row's value away.
    void set(int row, CellValue value);
    void clear(int firstRow, int lastRow);
    // Sets `count` rows from `firstRow` to packed values as com::PackedValues
    // holds them: `kinds` (null when every value is a number) and `words`,
    // a text's word an index into `texts` and an error's its automation
    // code, which must be a cell's.
    void setPacked(int firstRow, std::size_t count, const std::uint8_t* kinds, const std::uint64_t* words,
                   const std::vector<com::SharedText>& texts);

    // Appends the kinds and words of `count` rows from `firstRow`. A text's
    // word is what indexOf(text) gives; an error's is its automation code.
    template <class IndexOf>
    void appendPacked(int firstRow, std::size_t count, std::vector<std::uint8_t>& kinds,
                      std::vector<std::uint64_t>& words, IndexOf&& indexOf) const;

private:
    struct Block {
        std::array<std::uint8_t, blockRows> kinds{};
        // A number's bits, 1 or 0 for a logical value, the error's place in
        // CellError; 0 for a text and for an empty row.
        std::array<std::uint64_t, blockRows> words{};
        // Made with the block's first text.
        std::unique_ptr<std::array<com::SharedText, blockRows>> texts;
        // A bit for each row whose word is looked up when copied: texts and
        // errors.
        std::uint64_t lookedUp = 0;
        int values = 0;

        void setLookedUp(std::size_t at, bool looked) {
            const std::uint64_t bit = std::uint64_t{1} << at;
            lookedUp = looked ? lookedUp | bit : lookedUp & ~bit;
        }
        std::array<com::SharedText, blockRows>& madeTexts() {
            if (!texts)
                texts = std::make_unique<std::array<com::SharedText, blockRows>>();
            return *texts;
        }
    };
    static_assert(blockRows <= 64, "a block's rows are marked in one word");

    // The block of index `block`, made if it was not.
    Block& madeBlock(std::size_t block);
    // Calls run(block, from, length, done) for each stretch of the `count`
    // rows from `firstRow` that lies in one block: `length` rows from the
    // block's row `from`, after the `done` rows before them.
    template <class Run> static void forEachStretch(int firstRow, std::size_t count, Run&& run) {
        for (std::size_t done = 0; done < count;) {
            const std::size_t row = static_cast<std::size_t>(firstRow - 1) + done;
            const std::size_t from = row % blockRows;
            const std::size_t length = std::min(count - done, blockRows - from);
            run(row / blockRows, from, length, done);
            done += length;
        }
    }

    std::vector<std::unique_ptr<Block>> blocks_; // blocks_[(row - 1) / blockRows]
};

// The packed kinds of the rows' values (com::packedEmpty and the others)
// under the sheet's names.
inline constexpr std::uint8_t packedEmpty = 0;
inline constexpr std::uint8_t packedNumber = 5;
inline constexpr std::uint8_t packedText = 8;
inline constexpr std::uint8_t packedError = 10;
inline constexpr std::uint8_t packedBoolean = 11;

template <class IndexOf>
void ColumnValues::appendPacked(int firstRow, std::size_t count, std::vector<std::uint8_t>& kinds,
                                std::vector<std::uint64_t>& words, IndexOf&& indexOf) const {
    forEachStretch(
        firstRow, count, [&](std::size_t block, std::size_t from, std::size_t length, std::size_t) {
            if (block >= blocks_.size() || !blocks_[block]) {
                kinds.insert(kinds.end(), length, packedEmpty);
                words.insert(words.end(), length, 0);
            } else {
                const Block& held = *blocks_[block];
                const std::size_t start = words.size();
                kinds.insert(kinds.end(), held.kinds.begin() + from, held.kinds.begin() + from + length);
                words.insert(words.end(), held.words.begin() + from, held.words.begin() + from + length);
                std::uint64_t rows = held.lookedUp >> from;
                if (length < 64)
                    rows &= (std::uint64_t{1} << length) - 1;
                for (; rows != 0; rows &= rows - 1) {
                    const std::size_t at = from + static_cast<std::size_t>(std::countr_zero(rows));
                    words[start + at - from] =
                        held.kinds[at] == packedText
                            ? indexOf((*held.texts)[at])
                            : automationErrorCode(static_cast<CellError>(held.words[at]));
                }
            }
        });
}

} // namespace excelserver
