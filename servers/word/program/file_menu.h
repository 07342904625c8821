#pragma once

class QMainWindow;

namespace wordserver {
class Document;
}

namespace wordprogram {

class WindowActions;

// The File menu every window of the program has; `document` is the one the
// window shows, or null.
void addFileMenu(QMainWindow& window, WindowActions& actions, wordserver::Document* document);

} // namespace wordprogram
