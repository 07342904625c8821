/*
 * Builds the File menu and sends its commands to WindowActions, or to the window itself for Close.
 * The window is the connections' context, so they end with it, while `actions` is captured by
 * reference and must live as long as they can fire.
 */
#include "servers/word/program/file_menu.h"

#include "platform/com/unknown.h"
#include "servers/word/document.h"
#include "servers/word/program/window_actions.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>

namespace wordprogram {

void addFileMenu(QMainWindow& window, WindowActions& actions, wordserver::Document* document) {
    QMenu* menu = window.menuBar()->addMenu(QObject::tr("&File"));
    QObject::connect(menu->addAction(QObject::tr("&New"), QKeySequence::New), &QAction::triggered, &window,
                     [&actions] { actions.newDocument(); });
    QObject::connect(menu->addAction(QObject::tr("&Open..."), QKeySequence::Open), &QAction::triggered,
                     &window, [&actions, &window] { actions.openFile(window); });
    // Without a document there is nothing to save, so Save and Save As are left out altogether.
    if (document) {
        // Both save lambdas copy this ComPtr, so their connections hold counted references instead
        // of a bare pointer.
        com::ComPtr<wordserver::Document> shown(document);
        QObject::connect(menu->addAction(QObject::tr("&Save"), QKeySequence::Save), &QAction::triggered,
                         &window, [&actions, &window, shown] { actions.save(*shown, window); });
        QObject::connect(menu->addAction(QObject::tr("Save &As..."), QKeySequence::SaveAs),
                         &QAction::triggered, &window,
                         [&actions, &window, shown] { actions.saveAs(*shown, window); });
    }
    QObject::connect(menu->addAction(QObject::tr("&Close"), QKeySequence::Close), &QAction::triggered,
                     &window, &QMainWindow::close);
    menu->addSeparator();
    // Close ends this window only; Exit asks for the program to quit.
    QObject::connect(menu->addAction(QObject::tr("E&xit"), QKeySequence::Quit), &QAction::triggered, &window,
                     [&actions] { actions.quit(); });
}

} // namespace wordprogram
