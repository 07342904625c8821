/*
 * Turns 8-bit text into UTF-16 through iconv and maps RTF character sets to code pages. A decoder
 * opens its converter once and uses it for each decode, resetting it first so that no state
 * carries over from one text to the next. Without a converter for the page it tries 1252, and
 * failing that reads the bytes as Latin-1.
 */
#include "servers/word/code_pages.h"

#include <cerrno>
#include <iconv.h>
#include <vector>

namespace wordserver {

namespace {

// What iconv_open returns on failure; it must never reach iconv or iconv_close.
const iconv_t noConverter = reinterpret_cast<iconv_t>(-1);

QByteArray converterName(int codePage) {
    switch (codePage) {
    case 65001:
        return "UTF-8";
    case 10000:
        return "MACINTOSH";
    case 20127:
        return "ASCII";
    case 28591:
        return "ISO-8859-1";
    default:
        // For example, 1251 becomes "CP1251".
        return "CP" + QByteArray::number(codePage);
    }
}

iconv_t openConverter(int codePage) {
    iconv_t converter = iconv_open("UTF-16LE", converterName(codePage).constData());
    // The second test avoids asking for 1252 twice. The result may still be noConverter, which
    // decode and the destructor check for.
    if (converter == noConverter && codePage != 1252)
        converter = iconv_open("UTF-16LE", "CP1252");
    return converter;
}

} // namespace

CodePageDecoder::CodePageDecoder(int codePage) : codePage_(codePage), converter_(openConverter(codePage)) {}

CodePageDecoder::~CodePageDecoder() {
    if (static_cast<iconv_t>(converter_) != noConverter)
        iconv_close(static_cast<iconv_t>(converter_));
}

QString CodePageDecoder::decode(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return {};
    iconv_t converter = static_cast<iconv_t>(converter_);
    if (converter == noConverter)
        return QString::fromLatin1(bytes.data(), bytes.size());
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    QString result;
    // Three bytes get a buffer of 20. The size need not cover every case, as a full buffer only
    // leads to another round.
    std::vector<char> output(static_cast<std::size_t>(bytes.size()) * 4 + 8);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = static_cast<std::size_t>(bytes.size());
    while (inLeft > 0) {
        char* out = output.data();
        std::size_t outLeft = output.size();
        std::size_t status = iconv(converter, &in, &inLeft, &out, &outLeft);
        const auto written = static_cast<qsizetype>(output.size() - outLeft);
        // The converter counts bytes, and a UTF-16 unit takes two. What was converted before an
        // error is kept as well.
        result += QStringView(reinterpret_cast<const char16_t*>(output.data()), written / 2);
        if (status != static_cast<std::size_t>(-1))
            break;
        // The output was full: iconv has already moved the input forward, so the next round goes
        // on from there.
        if (errno == E2BIG)
            continue;
        // A byte that does not decode, or a character cut off at the end.
        result += QChar::ReplacementCharacter;
        // Skipping one byte guarantees progress. In UTF-8, the bytes 41 FF 42 give "A", then
        // U+FFFD for FF, then "B" from the next round.
        ++in;
        --inLeft;
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
    return result;
}

// Opens and closes a converter on each call; for many short texts in one code page, a kept
// CodePageDecoder spares that.
QString decodeCodePage(QByteArrayView bytes, int codePage) {
    return CodePageDecoder(codePage).decode(bytes);
}

// Character set 204 gives 1251, while 1, which is not listed, gives 0.
int codePageOfCharset(int charset) {
    switch (charset) {
    case 0:
        return 1252;
    case 2:
        return 1252; // symbol fonts: their bytes are read as they stand
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 255:
        return 437;
    default:
        return 0;
    }
}

} // namespace wordserver
