#include "servers/word/office_containers.h"

namespace wordserver {

namespace {

constexpr char localHeader[] = "PK\x03\x04";
constexpr qsizetype localHeaderSize = 30;

unsigned little16(const QByteArray& data, qsizetype at) {
    return unsigned(uchar(data[at])) | unsigned(uchar(data[at + 1])) << 8;
}

// An OpenDocument file names its kind in a first, uncompressed entry
// called "mimetype".
bool isOpenDocumentText(const QByteArray& data) {
    if (data.size() < localHeaderSize || little16(data, 8) != 0)
        return false;
    const qsizetype nameLength = little16(data, 26);
    const qsizetype extraLength = little16(data, 28);
    if (data.mid(localHeaderSize, nameLength) != "mimetype")
        return false;
    const QByteArray kind = data.mid(localHeaderSize + nameLength + extraLength, 64);
    return kind.startsWith("application/vnd.oasis.opendocument.text");
}

// An Office Open XML file lists its parts in "[Content_Types].xml"; a
// word processor's keeps its text in "word/document.xml". Entry names are
// stored uncompressed in the local headers and the central directory.
bool isOfficeOpenXmlDocument(const QByteArray& data) {
    return data.contains("[Content_Types].xml") && data.contains("word/");
}

} // namespace

QString officeContainerKind(const QByteArray& data) {
    if (!data.startsWith(QByteArrayView(localHeader, 4)))
        return {};
    if (isOpenDocumentText(data))
        return QStringLiteral("an ODT (OpenDocument Text) document");
    if (isOfficeOpenXmlDocument(data))
        return QStringLiteral("a DOCX (Office Open XML) document");
    return {};
}

} // namespace wordserver
