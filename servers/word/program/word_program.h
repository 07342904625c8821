#pragma once

#include "platform/com/local_server.h"
#include "servers/word/application_observer.h"
#include "servers/word/program/desktop_clipboard.h"
#include "servers/word/program/window_set.h"

#include <QObject>
#include <QSocketNotifier>
#include <QStringList>
#include <cstdint>
#include <memory>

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
// person closes its last window or a client calls Quit.
class WordProgram final : public QObject, public wordserver::ApplicationObserver {
    Q_OBJECT

public:
    // `argc` and `argv` as main has them: -Embedding, or the files to open.
    WordProgram(int argc, char** argv);
    ~WordProgram() override;

    void documentClosing(wordserver::Document& document) override;
    void quitRequested() override;

signals:
    // The program has ended: its event loop may stop.
    void ended();

private:
    void serve();
    void lastClientGone();
    void openFiles(const QStringList& fileNames);
    void end();

    com::LocalServer server_;
    com::ComPtr<wordserver::Application> application_;
    DesktopClipboard clipboard_;
    WindowSet windows_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::uint32_t runningCookie_ = 0;
    bool registered_ = false;
    bool ending_ = false;
};

} // namespace wordprogram
