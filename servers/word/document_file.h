#pragma once

#include <QString>
#include <memory>

namespace wordserver {

class DocumentModel;

enum class FileFormat { Rtf, Text };

struct DocumentFile {
    std::unique_ptr<DocumentModel> model;
    FileFormat format = FileFormat::Rtf;
};

// Reads a document file. `openFormat` is Documents.Open's Format: 0 (and 1,
// a Word document) tells RTF from plain text by the content, 3 takes RTF,
// 4 and 5 plain text. A missing or unreadable file, or one this program
// cannot read (a binary Word file), fails with a description that names the
// file and the reason.
DocumentFile readDocumentFile(const QString& path, int openFormat);
// Reads a document from memory; `label` names it in failures.
DocumentFile readDocumentData(const QByteArray& data, const QString& label, int openFormat);

// Writes atomically: a new file, renamed over the old one once complete.
void writeDocumentFile(const DocumentModel& model, const QString& path, FileFormat format);

// The format of SaveAs's FileFormat: 0 (a Word document) and 6 are RTF, 2 and
// 7 plain text; anything else fails.
FileFormat saveFormat(int fileFormat);

// A document as plain text: paragraphs end in CR LF, cells in a tab.
QByteArray plainText(const DocumentModel& model);

} // namespace wordserver
