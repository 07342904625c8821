#include "servers/shared/unsaved_question.h"

#include <QMessageBox>
#include <QPointer>

namespace servershared {

UnsavedChoice askSaveDiscardOrCancel(QWidget* parent, const QString& title, const QString& question) {
    // The window it belongs to may go while it is open (a client closed the
    // document meanwhile), and takes the box with it.
    QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::Warning, title, question,
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box->setDefaultButton(QMessageBox::Save);
    const int answer = box->exec();
    delete box.data();
    switch (answer) {
    case QMessageBox::Save:
        return UnsavedChoice::Save;
    case QMessageBox::Discard:
        return UnsavedChoice::Discard;
    default:
        return UnsavedChoice::Cancel;
    }
}

} // namespace servershared
