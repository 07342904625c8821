#include "servers/shared/desktop_application.h"

#include <QApplication>
#include <cstdlib>

namespace servershared {

namespace {
// A server started by activation where there is no display still serves
// its clients; it only has nowhere to show its windows.
void useOffscreenWithoutDisplay() {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}
} // namespace

std::unique_ptr<QCoreApplication> startDesktopApplication(int& argc, char** argv,
                                                          const char* applicationName) {
    useOffscreenWithoutDisplay();
    auto application = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(applicationName));
    QApplication::setQuitOnLastWindowClosed(false);
    return application;
}

} // namespace servershared
