/*
 * Asks, in a modal box, what to do about content that saving would drop from a workbook's file.
 * The box appears only if the workbook reports such losses; otherwise the answer is Overwrite at
 * once.
 */
#include "servers/excel/program/lossy_save.h"

#include "servers/excel/program/unsaved_changes.h"
#include "servers/excel/workbook.h"

#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

namespace excelprogram {

LossChoice askAboutLosses(QWidget* parent, const excelserver::Workbook& workbook) {
    const std::vector<std::string> lost = workbook.whatSavingLoses();
    if (lost.empty())
        return LossChoice::Overwrite;
    QStringList items;
    for (const std::string& item : lost)
        items << QString::fromStdString(item);
    // The two-argument arg() fills both places in one pass, so a workbook name containing "%2" is
    // not itself filled in.
    QMessageBox box(QMessageBox::Warning, programName(),
                    QObject::tr("'%1' holds what this Excel cannot write back: %2.\n\nOverwriting the file "
                                "loses them; Save As keeps the file as it is.")
                        .arg(QString::fromStdU16String(workbook.name()), items.join(QStringLiteral(", "))),
                    QMessageBox::NoButton, parent);
    QPushButton* overwrite = box.addButton(QObject::tr("&Overwrite"), QMessageBox::DestructiveRole);
    QPushButton* saveAs = box.addButton(QObject::tr("Save &As..."), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    // Pressing Enter straight away picks the choice that leaves the file as it is.
    box.setDefaultButton(saveAs);
    box.exec();
    if (box.clickedButton() == overwrite)
        return LossChoice::Overwrite;
    if (box.clickedButton() == saveAs)
        return LossChoice::SaveAs;
    // Cancel, Escape and closing the box all end here, so a dismissed question never counts as
    // consent to overwrite.
    return LossChoice::Cancel;
}

} // namespace excelprogram
