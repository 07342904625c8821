#pragma once

#include "servers/excel/cell_value.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace excel {

// The values of one column of a sheet, in blocks of rows that are made when
// a value first lands in them and let go when their last value leaves.
// Each row has a kind and a word as packed automation values carry them
// (the word of a text is kept apart with the text), so that reading a
// column's rows in bulk is a copy.
class ColumnValues {
public:
    static constexpr int blockRows = 256;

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

    // The kinds and words of `count` rows from `firstRow`, into arrays that
    // hold empty values (zeros) already. A text's word is what
    // indexOf(text) gives; an error's is its automation code.
    template <class IndexOf>
    void copyPacked(int firstRow, std::size_t count, std::uint8_t* kinds, std::uint64_t* words,
                    IndexOf&& indexOf) const;

private:
    struct Block {
        std::array<std::uint8_t, blockRows> kinds{};
        // A number's bits, 1 or 0 for a logical value, the error's place in
        // CellError; 0 for a text and for an empty row.
        std::array<std::uint64_t, blockRows> words{};
        // Made with the block's first text.
        std::unique_ptr<std::array<com::SharedText, blockRows>> texts;
        int values = 0;
        int textsAndErrors = 0; // values whose word is not copied as it stands
    };
    static std::uint32_t automationCode(std::uint64_t errorWord);

    std::vector<std::unique_ptr<Block>> blocks_; // blocks_[(row - 1) / blockRows]
};

// The packed kinds of the rows' values.
inline constexpr std::uint8_t packedEmpty = 0;
inline constexpr std::uint8_t packedNumber = 5;
inline constexpr std::uint8_t packedText = 8;
inline constexpr std::uint8_t packedError = 10;
inline constexpr std::uint8_t packedBoolean = 11;

template <class IndexOf>
void ColumnValues::copyPacked(int firstRow, std::size_t count, std::uint8_t* kinds, std::uint64_t* words,
                              IndexOf&& indexOf) const {
    std::size_t done = 0;
    while (done < count) {
        const std::size_t row = static_cast<std::size_t>(firstRow - 1) + done;
        const std::size_t block = row / blockRows;
        const std::size_t from = row % blockRows;
        const std::size_t length = std::min(count - done, blockRows - from);
        if (block < blocks_.size() && blocks_[block]) {
            const Block& held = *blocks_[block];
            std::copy_n(held.kinds.data() + from, length, kinds + done);
            std::copy_n(held.words.data() + from, length, words + done);
            for (std::size_t i = 0; held.textsAndErrors > 0 && i < length; ++i) {
                const std::uint8_t kind = held.kinds[from + i];
                if (kind == packedText)
                    words[done + i] = indexOf((*held.texts)[from + i]);
                else if (kind == packedError)
                    words[done + i] = automationCode(held.words[from + i]);
            }
        }
        done += length;
    }
}

} // namespace excel
