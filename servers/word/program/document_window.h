#pragma once

#include "platform/com/unknown.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>

namespace wordserver {
class Document;
class DocumentModel;
} // namespace wordserver

namespace wordprogram {

class DocumentStatus;
class PageEditor;
class WindowActions;

// The window of one open document while Word is visible: the document's
// engine as pages in an editor, Word's selection as the editor's
// selection, the document's name and the program's in the title, and in
// the status bar the cursor's page of the document's pages and its words.
class DocumentWindow final : public QMainWindow {
    Q_OBJECT

public:
    DocumentWindow(com::ComPtr<wordserver::Document> document, WindowActions& actions);
    ~DocumentWindow() override;

    wordserver::Document& document() const { return *document_; }
    PageEditor& editor() const { return *editor_; }

    DocumentStatus& status() const { return *status_; }

    // Shows what Word's calls have changed: the selection, the name, the
    // pages.
    void followWord();
    // Lets go of the document's engine; the document is about to close.
    void detach();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showTitle();
    void showPage();
    void showStatus();
    void showStatusSoon();
    void editorCursorMoved();

    com::ComPtr<wordserver::Document> document_;
    wordserver::DocumentModel* model_;
    WindowActions& actions_;
    PageEditor* editor_;
    DocumentStatus* status_ = nullptr;
    bool following_ = false;
    // A status that took long to make waits ten times as long as it took
    // the last time, so that on a large document it takes a tenth of the
    // time at most.
    QTimer statusTimer_;
    qint64 statusCost_ = 0;
};

// "name - program": the title of a document's window.
QString documentWindowTitle(const QString& documentName);
// The program's name, the title of its window without a document.
QString programName();

} // namespace wordprogram
