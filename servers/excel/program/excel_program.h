#pragma once

#include "servers/excel/program/window_set.h"
#include "servers/excel/session.h"
#include "servers/shared/server_program.h"

#include <QStringList>
#include <memory>

namespace excelserver {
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
// call is answered; an Excel holding unsaved changes that a person made or
// can see first asks the person about them, as closing its window does.
class ExcelProgram final : public servershared::ServerProgram, public excelserver::SessionObserver {
    Q_OBJECT

public:
    // `argc` and `argv` as main has them: -Embedding, or the files to open.
    ExcelProgram(int argc, char** argv, WindowSet::Asker ask = askAboutUnsavedChanges);
    ~ExcelProgram() override;

    excelserver::ApplicationObject& application() const { return *application_; }
    excelserver::Session& session() const;
    WindowSet& windows() { return *windows_; }

    void visibilityChanged(bool visible) override;

private:
    void serveCalls() override;
    void lastClientGone() override;
    void closeWindows() override;
    void openFiles(const QStringList& fileNames);

    com::ComPtr<excelserver::ApplicationObject> application_;
    std::unique_ptr<WindowSet> windows_;
};

} // namespace excelprogram
