#pragma once

#include "servers/shared/server_program.h"
#include "servers/word/application_observer.h"
#include "servers/word/program/desktop_clipboard.h"
#include "servers/word/program/window_set.h"

#include <QStringList>

namespace wordserver {
class Application;
}

namespace wordprogram {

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
class WordProgram final : public servershared::ServerProgram, public wordserver::ApplicationObserver {
    Q_OBJECT

public:
    // `argc` and `argv` as main has them: -Embedding, or the files to open.
    WordProgram(int argc, char** argv);
    ~WordProgram() override;

    void visibilityChanged(bool visible) override;
    void documentAboutToBeMade() override;
    void documentClosing(wordserver::Document& document) override;
    void quitRequested() override;
    bool askBeforeQuitting() override;

private:
    void serveCalls() override;
    void lastClientGone() override;
    void closeWindows() override;
    // The count of files opened.
    int openFiles(const QStringList& fileNames);

    com::ComPtr<wordserver::Application> application_;
    DesktopClipboard clipboard_;
    WindowSet windows_;
};

} // namespace wordprogram
