#pragma once

#include "servers/shared/program_windows.h"
#include "servers/word/program/application_window.h"
#include "servers/word/program/document_window.h"
#include "servers/word/program/unsaved_changes.h"
#include "servers/word/program/window_actions.h"

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

namespace wordserver {
class Application;
class Document;
} // namespace wordserver

namespace wordprogram {

// The windows of a visible Word: one per open document, or one empty
// application window when there is none; none while Word is invisible.
// They are brought in line with Word after every call it serves, and
// carry what the person does in them back to Word.
class WindowSet final
    : public QObject,
      public servershared::ProgramWindows<wordserver::Document, DocumentWindow, ApplicationWindow>,
      public WindowActions {
    Q_OBJECT

public:
    using Asker = std::function<UnsavedChoice(QWidget* parent, const QString& documentName)>;

    explicit WindowSet(wordserver::Application& application, Asker ask = askAboutUnsavedChanges);
    ~WindowSet() override;

    bool isServingCall() const override { return servingCall(); }

    // Shows what Word is now: which windows there are, their titles and
    // selections, and the active document's window in front.
    void update();
    // Lets go of the document's window at once: its content is about to go.
    void documentClosing(wordserver::Document& document);
    DocumentWindow* windowOf(const wordserver::Document& document) const;
    const std::vector<DocumentWindow*>& documentWindows() const { return fileWindows(); }
    ApplicationWindow* applicationWindow() const { return emptyWindow(); }

    void closeWindow(QWidget& window, wordserver::Document* document) override;
    void documentActivated(wordserver::Document& document) override;
    void pasteInto(wordserver::Document& document) override;
    void openFile(QWidget& parent) override;
    void save(wordserver::Document& document, QWidget& parent) override;
    void quit() override;
    void newDocument() override;
    void saveAs(wordserver::Document& document, QWidget& parent) override;
    void documentEditedByPerson(wordserver::Document& document) override;
    // Once the call being served is answered, asks about each open
    // document's unsaved changes and ends Word, as closing its last window
    // does; Word stays when the person cancels.
    void askBeforeQuitting();

private:
    void personCloses(wordserver::Document* document, QWidget* parent);
    // Asks about each open document's unsaved changes, then ends Word;
    // stops at the first the person cancels.
    void personQuits(QWidget* parent);
    // False when the person cancelled or Word went meanwhile.
    bool settleEveryDocument(QWidget* parent);
    // False when the person cancelled.
    bool settleUnsavedChanges(wordserver::Document& document, QWidget* parent);
    bool shouldShowWindows() const;

    wordserver::Application& application_;
    Asker ask_;
    bool askingBeforeQuit_ = false;
};

} // namespace wordprogram
