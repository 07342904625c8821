#pragma once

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

class ApplicationWindow;
class DocumentWindow;

// The windows of a visible Word: one per open document, or one empty
// application window when there is none; none while Word is invisible.
// They are brought in line with Word after every call it serves, and
// carry what the person does in them back to Word.
class WindowSet final : public QObject, public WindowActions {
    Q_OBJECT

public:
    using Asker = std::function<UnsavedChoice(QWidget* parent, const QString& documentName)>;

    explicit WindowSet(wordserver::Application& application, Asker ask = askAboutUnsavedChanges);
    ~WindowSet() override;

    // Brackets a call being served.
    void beginServingCall() { ++servingDepth_; }
    void endServingCall() { --servingDepth_; }
    bool isServingCall() const override { return servingDepth_ > 0; }

    // Shows what Word is now: which windows there are, their titles and
    // selections, and the active document's window in front.
    void update();
    // Lets go of the document's window at once: its content is about to go.
    void documentClosing(wordserver::Document& document);
    // Takes every window away for good: the program is ending.
    void closeAll();

    DocumentWindow* windowOf(const wordserver::Document& document) const;
    const std::vector<DocumentWindow*>& documentWindows() const { return windows_; }
    ApplicationWindow* applicationWindow() const { return applicationWindow_; }

    void closeWindow(QWidget& window, wordserver::Document* document) override;
    void documentActivated(wordserver::Document& document) override;
    void pasteInto(wordserver::Document& document) override;
    void openFile(QWidget& parent) override;
    void save(wordserver::Document& document, QWidget& parent) override;
    void quit() override;

private:
    void personCloses(wordserver::Document* document, QWidget* parent);
    // Asks about each open document's unsaved changes, then ends Word;
    // stops at the first the person cancels.
    void personQuits(QWidget* parent);
    // False when the person cancelled.
    bool settleUnsavedChanges(wordserver::Document& document, QWidget* parent);
    void removeWindow(DocumentWindow* window);
    void removeApplicationWindow();
    bool shouldShowWindows() const;
    std::size_t windowCount() const;

    wordserver::Application& application_;
    Asker ask_;
    std::vector<DocumentWindow*> windows_;
    ApplicationWindow* applicationWindow_ = nullptr;
    const wordserver::Document* shownActive_ = nullptr;
    int servingDepth_ = 0;
    bool closed_ = false;
};

} // namespace wordprogram
