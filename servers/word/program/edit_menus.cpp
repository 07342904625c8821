/*
 * Builds the Edit, View and Format menus and ties their entries to a PageEditor. Plain commands go
 * through addAction as member function pointers, and format switches go through addToggle as
 * callables that run toggleCharFormat on the editor. The editor is the context object of the
 * connections, so they end when it is destroyed, even if the menus live longer. Nothing here
 * tracks state: the editor is asked for its formats when an entry is triggered.
 */
#include "servers/word/program/edit_menus.h"

#include "servers/word/program/page_editor.h"

#include <QAction>
#include <QFont>
#include <QMainWindow>
#include <QMenuBar>
#include <QTextCharFormat>

namespace wordprogram {

namespace {

void addAction(QMenu& menu, const QString& text, const QKeySequence& keys, PageEditor& editor,
               void (PageEditor::*act)()) {
    // The menu owns the action it creates. Passing a standard key gives the shortcut the platform
    // binds to it.
    QAction* action = menu.addAction(text, keys);
    QObject::connect(action, &QAction::triggered, &editor, act);
}

template <class Toggle>
void addToggle(QMenu& menu, const QString& text, const QKeySequence& keys, PageEditor& editor,
               Toggle toggle) {
    // The callable is copied into the connection, since the caller's lambda is gone once the menu
    // is built; the editor is held by reference.
    QAction* action = menu.addAction(text, keys);
    QObject::connect(action, &QAction::triggered, &editor, [&editor, toggle] { toggle(editor); });
}

} // namespace

void addEditMenus(QMainWindow& window, PageEditor& editor) {
    QMenu* edit = window.menuBar()->addMenu(QObject::tr("&Edit"));
    addAction(*edit, QObject::tr("&Undo"), QKeySequence::Undo, editor, &PageEditor::undo);
    addAction(*edit, QObject::tr("&Redo"), QKeySequence::Redo, editor, &PageEditor::redo);
    edit->addSeparator();
    addAction(*edit, QObject::tr("Cu&t"), QKeySequence::Cut, editor, &PageEditor::cut);
    addAction(*edit, QObject::tr("&Copy"), QKeySequence::Copy, editor, &PageEditor::copy);
    addAction(*edit, QObject::tr("&Paste"), QKeySequence::Paste, editor, &PageEditor::paste);
    edit->addSeparator();
    addAction(*edit, QObject::tr("Select &All"), QKeySequence::SelectAll, editor, &PageEditor::selectAll);

    QMenu* view = window.menuBar()->addMenu(QObject::tr("&View"));
    addAction(*view, QObject::tr("Zoom &In"), QKeySequence::ZoomIn, editor, &PageEditor::zoomIn);
    addAction(*view, QObject::tr("Zoom &Out"), QKeySequence::ZoomOut, editor, &PageEditor::zoomOut);
    // This goes to setZoom with a fixed value, so it also ends a fitted width, even when the zoom
    // is already 1.0.
    QObject::connect(view->addAction(QObject::tr("&Actual Size"), QKeySequence(Qt::CTRL | Qt::Key_0)),
                     &QAction::triggered, &editor, [&editor] { editor.setZoom(1.0); });
    // The empty key sequence leaves this entry without a shortcut.
    addAction(*view, QObject::tr("Page &Width"), QKeySequence(), editor, &PageEditor::fitWidth);

    QMenu* format = window.menuBar()->addMenu(QObject::tr("F&ormat"));
    // Weights above Bold count as bold too, so text that is wholly of weight 900 goes to Normal
    // rather than to Bold.
    addToggle(*format, QObject::tr("&Bold"), QKeySequence::Bold, editor, [](PageEditor& target) {
        target.toggleCharFormat(
            [](const QTextCharFormat& f) { return f.fontWeight() >= QFont::Bold; },
            [](QTextCharFormat& f, bool on) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
    });
    addToggle(*format, QObject::tr("&Italic"), QKeySequence::Italic, editor, [](PageEditor& target) {
        target.toggleCharFormat([](const QTextCharFormat& f) { return f.fontItalic(); },
                                [](QTextCharFormat& f, bool on) { f.setFontItalic(on); });
    });
    addToggle(*format, QObject::tr("&Underline"), QKeySequence::Underline, editor, [](PageEditor& target) {
        target.toggleCharFormat([](const QTextCharFormat& f) { return f.fontUnderline(); },
                                [](QTextCharFormat& f, bool on) { f.setFontUnderline(on); });
    });
}

} // namespace wordprogram
