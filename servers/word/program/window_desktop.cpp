/*
 * Ties the window set to the interface through which the program reaches its desktop, and offers
 * the two functions that build it. The Qt application has to be started before a desktop is made,
 * since the windows are widgets and need it. Calls pass straight through to the window set, apart
 * from warnings, which go to a message box.
 */
#include "servers/shared/desktop_application.h"
#include "servers/word/program/document_window.h"
#include "servers/word/program/window_set.h"
#include "servers/word/program/word_desktop.h"

#include <QMessageBox>

namespace wordprogram {

namespace {

class WindowDesktop final : public WordDesktop {
public:
    explicit WindowDesktop(wordserver::Application& application) : windows_(application) {}

    WindowSet& windows() override { return windows_; }
    void update() override { windows_.update(); }
    void documentClosing(wordserver::Document& document) override { windows_.documentClosing(document); }
    void askBeforeQuitting() override { windows_.askBeforeQuitting(); }
    void closeAll() override { windows_.closeAll(); }
    void beginServingCall() override { windows_.beginServingCall(); }
    void endServingCall() override { windows_.endServingCall(); }
    // Returns once the person has dismissed the box, which has no parent window.
    void warn(const QString& message) override { QMessageBox::warning(nullptr, programName(), message); }

private:
    WindowSet windows_;
};

std::unique_ptr<QCoreApplication> startApplication(int& argc, char** argv) {
    return servershared::startDesktopApplication(argc, argv, "quenlow-word");
}

std::unique_ptr<WordDesktop> makeDesktop(wordserver::Application& application) {
    return std::make_unique<WindowDesktop>(application);
}

} // namespace

const DesktopParts& linkedDesktopParts() {
    // Static, since the function returns a reference to it.
    static const DesktopParts parts{&startApplication, &makeDesktop};
    return parts;
}

} // namespace wordprogram
