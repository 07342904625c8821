#pragma once

#include <QByteArrayView>
#include <cstdint>
#include <stdexcept>

namespace wordserver {

// A failure to read RTF; the message says what is wrong and where.
class RtfError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct RtfToken {
    enum Kind { GroupStart, GroupEnd, ControlWord, ControlSymbol, Text, HexByte, Binary, End };
    Kind kind = End;
    // The control word's letters, the text's bytes or the binary data.
    QByteArrayView bytes;
    bool hasParameter = false;
    std::int32_t parameter = 0;
    char symbol = 0;
    unsigned char byte = 0;
    qsizetype offset = 0;
};

// Splits RTF into groups, control words and symbols, text and data, and
// fails on what cannot be RTF: a backslash at the end, a \' without two hex
// digits, a control word or number too long, a \bin longer than the data.
class RtfTokenizer {
public:
    explicit RtfTokenizer(QByteArrayView data) : data_(data) {}
    RtfToken next();
    qsizetype offset() const { return position_; }

private:
    [[noreturn]] void fail(qsizetype offset, const char* what) const;

    QByteArrayView data_;
    qsizetype position_ = 0;
};

} // namespace wordserver
