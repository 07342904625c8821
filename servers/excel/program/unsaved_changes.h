#pragma once

#include "servers/shared/unsaved_question.h"

#include <QString>
#include <filesystem>

class QWidget;

namespace excelserver {
class Workbook;
}

namespace excelprogram {

using servershared::UnsavedChoice;

// Asks the person what becomes of a workbook's unsaved changes before it
// closes.
UnsavedChoice askAboutUnsavedChanges(QWidget* parent, const QString& workbookName);

// Writes the workbook as a BIFF8 ".xls" file: into a new file beside the
// target that is then renamed over it, so that a failed save leaves the old
// file whole. Marks the workbook saved. Throws ExcelError naming the file.
void saveWorkbook(excelserver::Workbook& workbook, const std::filesystem::path& file);

// Saves the workbook to its file, or to one the person names when it has
// none or was opened read-only. False when the person cancelled or the save
// failed (which the person has then been told).
bool saveForPerson(excelserver::Workbook& workbook, QWidget* parent);

// The program's name in window titles and boxes.
QString programName();

} // namespace excelprogram
