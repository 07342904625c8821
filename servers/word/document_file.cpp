/*
 * Turns file bytes into a document model and a model back into bytes. Reading refuses unsupported
 * containers first, then picks RTF or plain text from the content and the requested format, fills
 * a fresh model and resets its undo, selection and saved state; files from disk take the same path
 * as data from memory. Writing renders the whole document before the target file is touched. Read
 * and write failures name the path or label.
 */
#include "servers/word/document_file.h"

#include "platform/typelib/word_library.h"
#include "servers/shared/file_error.h"
#include "servers/shared/file_replacement.h"
#include "servers/shared/regular_file.h"
#include "servers/word/code_pages.h"
#include "servers/word/document_model.h"
#include "servers/word/office_containers.h"
#include "servers/word/rtf_reader.h"
#include "servers/word/rtf_writer.h"
#include "servers/word/text_marks.h"

#include <QFile>
#include <QStringDecoder>
#include <cerrno>
#include <stdexcept>

namespace wordserver {

namespace {

constexpr std::size_t largestFile = std::size_t(256) * 1024 * 1024;

std::string quoted(const QString& path) {
    return "\"" + path.toStdString() + "\"";
}

bool isBinaryWordFile(const QByteArray& data) {
    // Every OLE2 compound file, which binary Word documents are, starts so.
    static const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    return data.startsWith(QByteArrayView(signature, 8));
}

// Skips a UTF-8 byte order mark and leading blanks before comparing. Near the end of the data mid
// returns fewer bytes, so empty or short input simply does not match.
bool looksLikeRtf(const QByteArray& data) {
    qsizetype start = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (start < data.size() &&
           (data[start] == ' ' || data[start] == '\t' || data[start] == '\r' || data[start] == '\n'))
        ++start;
    return data.mid(start, 5) == "{\\rtf";
}

// Tries the encodings in a fixed order. A UTF-16 byte order mark comes first, since such text is
// full of zero bytes; without one a zero byte means binary data. Then UTF-8 is tried, and code
// page 1252 if that fails: a lone byte E9 is not valid UTF-8 and is read as é.
QString decodeText(const QByteArray& data, const QString& label) {
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        auto encoding = data.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
        // Invalid units become U+0000, which readPlainText then drops with the other control
        // characters.
        QStringDecoder decoder(encoding, QStringDecoder::Flag::ConvertInvalidToNull);
        return decoder.decode(data.mid(2));
    }
    if (data.contains('\0'))
        throw std::runtime_error(quoted(label) +
                                 " cannot be opened: it holds binary data, neither RTF nor text");
    QByteArray body = data.startsWith("\xEF\xBB\xBF") ? data.mid(3) : data;
    // Stateless makes a sequence cut off at the end of the data count as an error; otherwise the
    // decoder would hold it back, waiting for more input.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;
    // Not UTF-8: the text of an older program, in the Western code page.
    return decodeCodePage(body, 1252);
}

void readPlainText(const QByteArray& data, const QString& label, DocumentModel& model) {
    QString text = decodeText(data, label);
    QString kept;
    kept.reserve(text.size());
    for (QChar character : text)
        if (character.unicode() >= 0x20 || character == u'\t' || character == u'\r' || character == u'\n' ||
            character == QChar(lineBreakMark))
            kept += character;
    model.insertText(0, kept, QTextCharFormat());
}

} // namespace

DocumentFile readDocumentData(const QByteArray& data, const QString& label, int openFormat) {
    using namespace typelib::word::constants;
    if (isBinaryWordFile(data))
        throw std::runtime_error(quoted(label) +
                                 " cannot be opened: it is a binary Word document (an OLE2 compound file), "
                                 "which this program does not read; save it as RTF and open that");
    if (const QString kind = officeContainerKind(data); !kind.isEmpty())
        throw std::runtime_error(quoted(label) + " cannot be opened: it is " + kind.toStdString() +
                                 ", which this program does not read; save it as RTF and open that");
    const bool rtf = looksLikeRtf(data);
    if (openFormat == wdOpenFormatRTF && !rtf)
        throw std::runtime_error(quoted(label) + " cannot be opened as RTF: it does not start with {\\rtf");
    DocumentFile file;
    file.model = std::make_unique<DocumentModel>();
    // A requested text format wins over the content: an RTF file is then read as its raw source,
    // and its format is Text.
    const bool asText = openFormat == wdOpenFormatText || openFormat == wdOpenFormatUnicodeText;
    if (rtf && !asText) {
        try {
            readRtf(data, *file.model);
        } catch (const RtfError& error) {
            throw std::runtime_error(quoted(label) + " cannot be opened: " + error.what());
        }
        file.format = FileFormat::Rtf;
    } else {
        readPlainText(data, label, *file.model);
        file.format = FileFormat::Text;
    }
    // Filling the model counts as ordinary edits, so the undo steps are dropped, the selection
    // goes back to the top, and the saved flag is set last.
    file.model->engine().clearUndoRedoStacks();
    file.model->setFile(label);
    file.model->select(0, 0);
    file.model->setSaved(true);
    return file;
}

DocumentFile readDocumentFile(const QString& path, int openFormat) {
    std::string content;
    try {
        content = servershared::readRegularFile(QFile::encodeName(path).toStdString(), largestFile);
    } catch (const servershared::FileError& error) {
        // A missing file gets its own wording but keeps the original status. Other failures say
        // "cannot be read" if the system gave an error, and "cannot be opened" if not.
        if (error.systemError() == ENOENT)
            throw servershared::FileError(error.status(),
                                          quoted(path) + " cannot be opened: there is no such file", ENOENT);
        throw error.prefixed(quoted(path) +
                             (error.systemError() ? " cannot be read: " : " cannot be opened: "));
    }
    return readDocumentData(QByteArray::fromStdString(content), path, openFormat);
}

// Works character by character, and pictures leave nothing behind. The text "a", a paragraph mark
// and "b" come out as a, CR, LF, b, in UTF-8 with no byte order mark added.
QByteArray plainText(const DocumentModel& model) {
    QString text;
    for (QChar character : model.text()) {
        if (character == QChar(paragraphMark) || character == QChar(lineBreakMark))
            text += QStringLiteral("\r\n");
        else if (character == QChar(boundaryMark))
            text += u'\t';
        else if (character != QChar(pictureMark))
            text += character;
    }
    return text.toUtf8();
}

void writeDocumentFile(const DocumentModel& model, const QString& path, FileFormat format) {
    // Rendered in full first, so a failure while rendering leaves the existing file untouched.
    const QByteArray data = format == FileFormat::Rtf ? writeRtf(model) : plainText(model);
    try {
        servershared::replaceFile(QFile::encodeName(path).toStdString(),
                                  std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
    } catch (const servershared::FileError& error) {
        throw error.prefixed(quoted(path) + " cannot be written: ");
    }
}

FileFormat saveFormat(int fileFormat) {
    using namespace typelib::word::constants;
    if (fileFormat == wdFormatDocument || fileFormat == wdFormatRTF)
        return FileFormat::Rtf;
    if (fileFormat == wdFormatText || fileFormat == wdFormatUnicodeText)
        return FileFormat::Text;
    throw std::invalid_argument("the file format " + std::to_string(fileFormat) +
                                " cannot be written; use 0 (document), 6 (RTF), 2 or 7 (text)");
}

} // namespace wordserver
