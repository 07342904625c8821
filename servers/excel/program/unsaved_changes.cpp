/*
 * Writes workbooks to disk and talks with the person around it. saveForPerson picks the target,
 * either the workbook's own file or one chosen in a dialog, and leaves the writing to
 * saveWorkbook. That one replaces the file first and changes the workbook's state only afterwards,
 * and its exceptions end in saveForPerson as a message box.
 */
#include "servers/excel/program/unsaved_changes.h"

#include "platform/com/text.h"
#include "servers/excel/biff_writer.h"
#include "servers/excel/excel_error.h"
#include "servers/excel/program/lossy_save.h"
#include "servers/excel/workbook.h"
#include "servers/shared/file_error.h"
#include "servers/shared/file_replacement.h"

#include <QFileDialog>
#include <QMessageBox>
#include <exception>

namespace excelprogram {

QString programName() {
    return QStringLiteral("Excel");
}

UnsavedChoice askAboutUnsavedChanges(QWidget* parent, const QString& workbookName) {
    return servershared::askSaveDiscardOrCancel(
        parent, programName(),
        QObject::tr("Do you want to save the changes you made to '%1'?").arg(workbookName));
}

void saveWorkbook(excelserver::Workbook& workbook, const std::filesystem::path& file) {
    // The whole file is built in memory first, so an error while building it comes before the disk
    // is touched.
    const std::vector<std::uint8_t> bytes =
        excelserver::makeCompoundFile(excelserver::writeWorkbookStream(workbook));
    try {
        servershared::replaceFile(
            file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const servershared::FileError& error) {
        throw excelserver::ExcelError("Cannot save '" + file.string() + "': " + error.what());
    }
    // The path is made absolute and normalised before comparing, so "/data/x/../a.xls" counts as
    // "/data/a.xls" and does not turn the workbook into another file.
    const std::u16string saved = com::utf16(std::filesystem::absolute(file).lexically_normal().string());
    if (saved != workbook.fullName())
        workbook.becomeFile(saved);
    workbook.setSaved(true);
}

bool saveForPerson(excelserver::Workbook& workbook, QWidget* parent) {
    try {
        const std::filesystem::path current(com::utf8(workbook.fullName()));
        if (current.is_absolute() && !workbook.readOnly()) {
            const LossChoice choice = askAboutLosses(parent, workbook);
            if (choice == LossChoice::Cancel)
                return false;
            // Any answer other than Cancel or Overwrite falls through to the Save As dialog.
            if (choice == LossChoice::Overwrite) {
                saveWorkbook(workbook, current);
                workbook.acceptLosses();
                return true;
            }
        }
        QString suggested = QString::fromStdU16String(workbook.name());
        // "Book1" is offered as "Book1.xls", while "OLD.XLS" stays as it is.
        if (!suggested.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
            suggested += QStringLiteral(".xls");
        const QString fileName = QFileDialog::getSaveFileName(parent, QObject::tr("Save As"), suggested,
                                                              QObject::tr("Excel workbooks (*.xls)"));
        if (fileName.isEmpty())
            return false;
        saveWorkbook(workbook, fileName.toStdString());
        // Reached only when the save did not throw, so a failed save leaves the losses unaccepted.
        workbook.acceptLosses();
        return true;
    } catch (const std::exception& error) {
        QMessageBox::critical(parent, programName(), QString::fromUtf8(error.what()));
        return false;
    }
}

} // namespace excelprogram
