#include "servers/shared/run_server_program.h"

#include "platform/com/apartment.h"

#include <QApplication>
#include <cstdlib>
#include <optional>

namespace servershared {

namespace {
// A server started by activation where there is no display still serves
// its clients; it only has nowhere to show its windows.
void useOffscreenWithoutDisplay() {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}
} // namespace

int runServerProgram(int argc, char** argv, const ServerProgramStart& start) {
    if (auto code = com::handleRegistrationArguments(argc, argv, start.classes))
        return *code;

    std::optional<QApplication> application;
    auto startDesktop = [&] {
        useOffscreenWithoutDisplay();
        application.emplace(argc, argv);
        QApplication::setApplicationName(QString::fromUtf8(start.applicationName));
        QApplication::setQuitOnLastWindowClosed(false);
    };
    // A person sees the windows at once; a client that started the program
    // may never ask for them.
    if (!com::isEmbeddingStart(argc, argv))
        startDesktop();

    start.registerForTracing();
    const bool apartmentInitialized = com::succeeded(com::CoInitialize());
    {
        const std::unique_ptr<ServerProgram> program = start.makeProgram(argc, argv);
        program->setDesktopStarter(startDesktop);
        program->serveWithoutDesktop();
        if (!program->isEnding()) {
            QObject::connect(
                program.get(), &ServerProgram::ended, &*application, [] { QCoreApplication::exit(0); },
                Qt::QueuedConnection);
            application->exec();
        }
    }
    if (apartmentInitialized)
        com::CoUninitialize();
    return 0;
}

} // namespace servershared
