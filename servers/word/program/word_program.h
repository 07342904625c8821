#pragma once

#include "servers/shared/server_program.h"
#include "servers/word/application_observer.h"
#include "servers/word/program/desktop_clipboard.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace wordserver {
class Application;
}

namespace wordprogram {

class WordDesktop;
struct DesktopParts;

// quenlow-word while it runs: Word's application object served to its
// clients (the one that started it by activation, and those that find it
// in the running-object table), its windows while it is visible, and when
// it ends.
//
// Started by activation it stays invisible until a client shows it, and
// an invisible Word ends by itself once its last client has gone. Started
// by a person it shows its windows at once. A visible Word stays until a
// person closes its last window or a client calls Quit; Quit without
// SaveChanges to a Word holding a person's unsaved document asks the person
// first, as closing the last window does.
//
// Its desktop (windows) is made once the desktop has started: at once
// when a person started it, else when it first shows itself or makes a
// document.
class WordProgram final : public servershared::ServerProgram, public wordserver::ApplicationObserver {
    Q_OBJECT

public:
    using DesktopLoader = std::function<const DesktopParts&()>;

    // `argc` and `argv` as main has them: -Embedding, or the files to open.
    // The desktop is the one linked in.
    WordProgram(int argc, char** argv);
    // The desktop comes from `load`, called when it is first needed.
    WordProgram(int argc, char** argv, DesktopLoader load);
    ~WordProgram() override;

    void visibilityChanged(bool visible) override;
    void documentAboutToBeMade() override;
    void documentClosing(wordserver::Document& document) override;
    void quitRequested() override;
    bool askBeforeQuitting() override;

private:
    void desktopStarted() override;
    void makeDesktop();
    bool serveCalls(CalledFrom from) override;
    void lastClientGone() override;
    void closeWindows() override;
    // The count of files opened.
    int openFiles(const QStringList& fileNames);

    DesktopLoader loadDesktop_;
    com::ComPtr<wordserver::Application> application_;
    DesktopClipboard clipboard_;
    std::unique_ptr<WordDesktop> desktop_;
};

} // namespace wordprogram
