/*
 * Builds the window shown without a document, a greyed hint under a File menu, and hands its
 * closing to WindowActions.
 */
#include "servers/word/program/application_window.h"

#include "servers/word/program/document_window.h"
#include "servers/word/program/file_menu.h"
#include "servers/word/program/window_actions.h"

#include <QCloseEvent>
#include <QLabel>

namespace wordprogram {

ApplicationWindow::ApplicationWindow(WindowActions& actions) : actions_(actions) {
    setWindowTitle(programName());
    auto* hint = new QLabel(tr("No document is open."), this);
    hint->setAlignment(Qt::AlignCenter);
    hint->setEnabled(false);
    setCentralWidget(hint);
    addFileMenu(*this, actions_, nullptr);
}

void ApplicationWindow::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open until closeWindow decides; the null stands for no
    // document.
    event->ignore();
    actions_.closeWindow(*this, nullptr);
}

} // namespace wordprogram
