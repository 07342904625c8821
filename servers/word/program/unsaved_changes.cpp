/*
 * Puts the question about unsaved changes to a person and carries out the saves they ask for.
 * Saving a document that has no file yet goes on to the Save As dialog. Both ways of saving turn
 * an exception into a message box and false, so callers have a single bool to judge by.
 */
#include "servers/word/program/unsaved_changes.h"

#include "servers/word/document.h"
#include "servers/word/document_model.h"
#include "servers/word/program/document_window.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <exception>

namespace wordprogram {

UnsavedChoice askAboutUnsavedChanges(QWidget* parent, const QString& documentName) {
    return servershared::askSaveDiscardOrCancel(
        parent, programName(), QObject::tr("Do you want to save the changes to %1?").arg(documentName));
}

bool saveForPerson(wordserver::Document& document, QWidget* parent) {
    if (document.model().fullName().isEmpty())
        return saveAsForPerson(document, parent);
    try {
        document.save();
        return true;
    } catch (const std::exception& error) {
        QMessageBox::critical(parent, programName(), QString::fromUtf8(error.what()));
        return false;
    }
}

bool saveAsForPerson(wordserver::Document& document, QWidget* parent) {
    try {
        const QString suggested = document.model().fullName().isEmpty()
                                      ? document.model().name() + QStringLiteral(".doc")
                                      : document.model().fullName();
        const QString fileName =
            QFileDialog::getSaveFileName(parent, QObject::tr("Save As"), suggested,
                                         QObject::tr("Word documents (*.doc *.rtf);;Plain text (*.txt)"));
        // The dialog runs an event loop of its own, so the document may have been closed while it
        // was up; a cancelled dialog gives an empty name. Both end here without a message.
        if (fileName.isEmpty() || !document.isOpen())
            return false;
        // `notes.TXT` has the suffix `TXT` and is written as text; `notes.doc`, `notes.rtf` and a
        // bare `notes` are all written as RTF.
        const bool text =
            QFileInfo(fileName).suffix().compare(QStringLiteral("txt"), Qt::CaseInsensitive) == 0;
        document.saveTo(fileName, text ? wordserver::FileFormat::Text : wordserver::FileFormat::Rtf);
        return true;
    } catch (const std::exception& error) {
        QMessageBox::critical(parent, programName(), QString::fromUtf8(error.what()));
        return false;
    }
}

} // namespace wordprogram
