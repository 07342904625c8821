/*
 * Walks a byte view from front to back, handing out one RTF token per call of next() and advancing
 * a single cursor past it. The first byte picks the branch: a brace, plain text, or a backslash
 * that leads to a hexadecimal byte, a symbol, or a word with an optional number. Tokens hold views
 * rather than copies, so the bytes given to the constructor must outlive them. Errors leave
 * through fail(), which throws with the offset where the token began.
 */
#include "servers/word/rtf_tokenizer.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace wordserver {

namespace {

constexpr int longestWord = 32;
// Even an eleventh digit fits in 64 bits, so the sum in next() cannot overflow before this limit
// is checked.
constexpr int longestNumber = 10;

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
// Returns -1 for anything but a hexadecimal digit, which lets the caller test both digits by sign.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

void RtfTokenizer::fail(qsizetype offset, const char* what) const {
    throw RtfError(std::string(what) + " at byte " + std::to_string(offset));
}

RtfToken RtfTokenizer::next() {
    RtfToken token;
    // Line ends carry no meaning in RTF text.
    while (position_ < data_.size() && (data_[position_] == '\r' || data_[position_] == '\n'))
        ++position_;
    token.offset = position_;
    // The cursor stays put here, so further calls keep returning End.
    if (position_ >= data_.size()) {
        token.kind = RtfToken::End;
        return token;
    }
    const char first = data_[position_];
    if (first == '{' || first == '}') {
        token.kind = first == '{' ? RtfToken::GroupStart : RtfToken::GroupEnd;
        ++position_;
        return token;
    }
    if (first != '\\') {
        qsizetype end = position_;
        while (end < data_.size() && data_[end] != '\\' && data_[end] != '{' && data_[end] != '}' &&
               data_[end] != '\r' && data_[end] != '\n')
            ++end;
        token.kind = RtfToken::Text;
        token.bytes = data_.sliced(position_, end - position_);
        position_ = end;
        return token;
    }
    ++position_;
    if (position_ >= data_.size())
        fail(token.offset, "a backslash ends the data");
    const char second = data_[position_];
    if (second == '\'') {
        if (position_ + 2 >= data_.size())
            fail(token.offset, "\\' is not followed by two hexadecimal digits");
        const int high = hexValue(data_[position_ + 1]);
        const int low = hexValue(data_[position_ + 2]);
        if (high < 0 || low < 0)
            fail(token.offset, "\\' is not followed by two hexadecimal digits");
        token.kind = RtfToken::HexByte;
        // For \'e9 this gives 14 * 16 + 9 = 233; the byte is passed on undecoded, since the code
        // page is not known here.
        token.byte = static_cast<unsigned char>(high * 16 + low);
        position_ += 3;
        return token;
    }
    if (!isLetter(second)) {
        token.kind = RtfToken::ControlSymbol;
        token.symbol = second;
        ++position_;
        // A backslash before a line end is a paragraph's end.
        if (second == '\r' || second == '\n') {
            // The CR of a CR LF pair is consumed here and the LF is skipped by the next call, so
            // the pair yields one \par, not two.
            token.kind = RtfToken::ControlWord;
            token.bytes = QByteArrayView("par");
        }
        return token;
    }
    const qsizetype wordStart = position_;
    while (position_ < data_.size() && isLetter(data_[position_]))
        ++position_;
    if (position_ - wordStart > longestWord)
        fail(token.offset, "a control word is longer than 32 letters");
    token.kind = RtfToken::ControlWord;
    token.bytes = data_.sliced(wordStart, position_ - wordStart);
    if (position_ < data_.size() && (data_[position_] == '-' || isDigit(data_[position_]))) {
        const bool negative = data_[position_] == '-';
        if (negative)
            ++position_;
        const qsizetype digitsStart = position_;
        std::int64_t value = 0;
        while (position_ < data_.size() && isDigit(data_[position_])) {
            value = value * 10 + (data_[position_] - '0');
            ++position_;
            if (position_ - digitsStart > longestNumber)
                fail(token.offset, "a control word's number has more than 10 digits");
        }
        if (position_ > digitsStart) {
            if (negative)
                value = -value;
            token.hasParameter = true;
            // Ten digits can exceed 32 bits, so 9999999999 becomes 2147483647 instead of wrapping.
            token.parameter =
                static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
        } else if (negative) {
            // A lone hyphen after a word is text, not a number.
            --position_;
        }
    }
    // One space belongs to the word as its delimiter; a second one is text.
    if (position_ < data_.size() && data_[position_] == ' ')
        ++position_;
    // This has to follow the delimiter's removal, because the data starts right after it. The
    // bytes are taken by count, so braces, backslashes and line ends inside them are not read as
    // RTF.
    if (token.bytes == "bin" && token.hasParameter) {
        if (token.parameter < 0 || token.parameter > data_.size() - position_)
            fail(token.offset, "\\bin announces more bytes than the data holds");
        token.kind = RtfToken::Binary;
        token.bytes = data_.sliced(position_, token.parameter);
        position_ += token.parameter;
    }
    return token;
}

} // namespace wordserver
