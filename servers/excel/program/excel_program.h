#pragma once

#include "platform/com/local_server.h"
#include "servers/excel/program/window_set.h"
#include "servers/excel/session.h"

#include <QObject>
#include <QSocketNotifier>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace excel {
class ApplicationObject;
}

namespace excelprogram {

// quenlow-excel while it runs: one Excel application object served to its
// clients (the one that started this process by activation, and those that
// find it in the running-object table), its windows while it is visible,
// and when it ends.
//
// Started by activation it is invisible and in no person's hands; it ends
// by itself once it is invisible, not under a person's control and its
// last client has gone. Started by a person it shows its windows at once
// and stays until a person closes its last window. Quit ends it after the
// call is answered, without asking anything.
class ExcelProgram final : public QObject, public excel::SessionObserver {
    Q_OBJECT

public:
    // `argc` and `argv` as main has them: -Embedding, or the files to open.
    ExcelProgram(int argc, char** argv, WindowSet::Asker ask = askAboutUnsavedChanges);
    ~ExcelProgram() override;

    excel::ApplicationObject& application() const { return *application_; }
    excel::Session& session() const;
    WindowSet& windows() { return *windows_; }
    bool isEnding() const { return ending_; }

    void visibilityChanged(bool visible) override;

signals:
    // The program has ended: its event loop may stop.
    void ended();

private:
    void serve();
    void lastClientGone();
    void openFiles(const QStringList& fileNames);
    void end();

    com::LocalServer server_;
    com::ComPtr<excel::ApplicationObject> application_;
    std::unique_ptr<WindowSet> windows_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::uint32_t runningCookie_ = 0;
    bool registered_ = false;
    bool ending_ = false;
};

} // namespace excelprogram
