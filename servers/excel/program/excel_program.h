#pragma once

#include "servers/excel/program/window_set.h"
#include "servers/excel/session.h"
#include "servers/shared/server_program.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace excelserver {
class ApplicationObject;
}

namespace excelprogram {

class ExcelDesktop;
struct DesktopParts;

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
//
// Its desktop (windows, fonts) is made once the desktop has started: at
// once when a person started it, else when it first shows itself,
// measures text, saves or asks.
class ExcelProgram final : public servershared::ServerProgram, public excelserver::SessionObserver {
    Q_OBJECT

public:
    using DesktopLoader = std::function<const DesktopParts&()>;

    // `argc` and `argv` as main has them: -Embedding, or the files to open.
    // The desktop is the one linked in.
    ExcelProgram(int argc, char** argv, WindowSet::Asker ask = askAboutUnsavedChanges);
    // The desktop comes from `load`, called when it is first needed.
    ExcelProgram(int argc, char** argv, DesktopLoader load, WindowSet::Asker ask);
    ~ExcelProgram() override;

    excelserver::ApplicationObject& application() const { return *application_; }
    excelserver::Session& session() const;
    WindowSet& windows();

    void visibilityChanged(bool visible) override;
    void quitAsksFirst() override;

private:
    void desktopStarted() override;
    bool serveCalls(CalledFrom from) override;
    void lastClientGone() override;
    void closeWindows() override;
    void openFiles(const QStringList& fileNames);
    void makeDesktop();
    double measure(std::u16string_view text);
    void save(excelserver::Workbook& workbook, const std::filesystem::path& file);

    DesktopLoader loadDesktop_;
    WindowSet::Asker ask_;
    com::ComPtr<excelserver::ApplicationObject> application_;
    std::unique_ptr<ExcelDesktop> desktop_;
};

} // namespace excelprogram
