#pragma once

class QMainWindow;

namespace wordprogram {

class PageEditor;

// The Edit, View and Format menus of a document's window: the clipboard
// and undo on the editor, its zoom, and the character formats that
// Ctrl+B, Ctrl+I and Ctrl+U switch on and off.
void addEditMenus(QMainWindow& window, PageEditor& editor);

} // namespace wordprogram
