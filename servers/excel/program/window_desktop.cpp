/*
 * Provides the desktop that shows real Qt windows. WindowDesktop passes window calls on to one
 * WindowSet and itself handles text measuring and warnings. linkedDesktopParts hands out the two
 * functions a caller needs: one starts the application, the other builds the desktop.
 */
#include "servers/excel/program/excel_desktop.h"
#include "servers/excel/program/grid_font.h"
#include "servers/excel/program/unsaved_changes.h"
#include "servers/shared/desktop_application.h"

#include <QMessageBox>

namespace excelprogram {

namespace {

class WindowDesktop final : public ExcelDesktop {
public:
    // An empty `ask` is replaced by askAboutUnsavedChanges, so the window set gets a callable
    // question either way.
    WindowDesktop(std::shared_ptr<excelserver::Session> session, WindowSet::Asker ask,
                  std::function<void()> personQuit)
        : windows_(std::move(session), ask ? std::move(ask) : WindowSet::Asker(askAboutUnsavedChanges)),
          measure_(gridTextWidth()) {
        // The window set is also the connection's context, so the callback is dropped together
        // with it.
        QObject::connect(&windows_, &WindowSet::personQuit, &windows_, std::move(personQuit));
    }

    WindowSet& windows() override { return windows_; }
    void update() override { windows_.update(); }
    void closeAll() override { windows_.closeAll(); }
    void beginServingCall() override { windows_.beginServingCall(); }
    void endServingCall() override { windows_.endServingCall(); }
    void quitAsksFirst() override { windows_.quitAsksFirst(); }
    double measure(std::u16string_view text) override { return measure_(text); }
    void warn(const QString& message) override { QMessageBox::warning(nullptr, programName(), message); }

private:
    WindowSet windows_;
    excelserver::TextWidth measure_;
};

// Qt allows no widget before its application object exists, so this has to run before any window
// is made.
std::unique_ptr<QCoreApplication> startApplication(int& argc, char** argv) {
    return servershared::startDesktopApplication(argc, argv, "quenlow-excel");
}

std::unique_ptr<ExcelDesktop> makeDesktop(std::shared_ptr<excelserver::Session> session, WindowSet::Asker ask,
                                          std::function<void()> personQuit) {
    return std::make_unique<WindowDesktop>(std::move(session), std::move(ask), std::move(personQuit));
}

} // namespace

const DesktopParts& linkedDesktopParts() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const DesktopParts parts{&startApplication, &makeDesktop};
    return parts;
}

} // namespace excelprogram
