// quenlow-word: the stand-in Word. Started by activation (-Embedding) it
// serves Word's classes invisibly; started by a person, optionally with
// files to open, it shows its windows. --regserver and --unregserver
// register or remove its classes.
#include "platform/com/apartment.h"
#include "platform/com/local_server.h"
#include "platform/typelib/word_library.h"
#include "servers/word/program/server_classes.h"
#include "servers/word/program/word_program.h"

#include <QApplication>
#include <cstdlib>

namespace {
// A Word started by activation where there is no display still serves its
// clients; it only has nowhere to show its windows.
void useOffscreenWithoutDisplay() {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}
} // namespace

int main(int argc, char** argv) {
    if (auto code = com::handleRegistrationArguments(argc, argv, wordprogram::serverClasses()))
        return *code;
    useOffscreenWithoutDisplay();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quenlow-word"));
    QApplication::setQuitOnLastWindowClosed(false);

    typelib::word::registerForTracing();
    const bool apartmentInitialized = com::succeeded(com::CoInitialize());
    {
        wordprogram::WordProgram program(argc, argv);
        QObject::connect(
            &program, &wordprogram::WordProgram::ended, &application, [] { QCoreApplication::exit(0); },
            Qt::QueuedConnection);
        application.exec();
    }
    if (apartmentInitialized)
        com::CoUninitialize();
    return 0;
}
