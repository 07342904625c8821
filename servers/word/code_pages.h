#pragma once

#include <QByteArrayView>
#include <QString>

namespace wordserver {

// Decodes 8-bit text in a Windows code page (1252, 1251, 932 ...), through
// the C library's converters. Bytes that do not decode become U+FFFD; a code
// page the system does not know is read as 1252.
class CodePageDecoder {
public:
    explicit CodePageDecoder(int codePage);
    ~CodePageDecoder();
    CodePageDecoder(const CodePageDecoder&) = delete;
    CodePageDecoder& operator=(const CodePageDecoder&) = delete;

    int codePage() const { return codePage_; }
    QString decode(QByteArrayView bytes);

private:
    int codePage_;
    void* converter_;
};

QString decodeCodePage(QByteArrayView bytes, int codePage);

// The code page of an RTF font's character set (\fcharset), or 0 when the
// font uses the document's own code page.
int codePageOfCharset(int charset);

} // namespace wordserver
