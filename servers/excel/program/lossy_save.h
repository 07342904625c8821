#pragma once

class QWidget;

namespace excelserver {
class Workbook;
}

namespace excelprogram {

enum class LossChoice { Overwrite, SaveAs, Cancel };

// Before a workbook is written over its file: when the file held what
// saving does not write back, asks whether to overwrite it anyway, save
// under another name, or not save. Overwrite when nothing is lost.
LossChoice askAboutLosses(QWidget* parent, const excelserver::Workbook& workbook);

} // namespace excelprogram
