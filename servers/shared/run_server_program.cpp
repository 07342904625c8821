/*
 * Takes a server program from main's arguments to its exit code. Registration arguments end the
 * run at once; otherwise the program serves without a desktop until it ends or needs one, and then
 * from the Qt event loop.
 */
#include "servers/shared/run_server_program.h"

#include "platform/com/apartment.h"

namespace servershared {

int runServerProgram(int argc, char** argv, const ServerProgramStart& start) {
    if (auto code = com::handleRegistrationArguments(argc, argv, start.classes))
        return *code;

    std::unique_ptr<QCoreApplication> application;
    auto startDesktop = [&] { application = start.startDesktop(argc, argv); };
    // A person sees the windows at once; a client that started the program
    // may never ask for them.
    if (!com::isEmbeddingStart(argc, argv))
        startDesktop();

    start.registerForTracing();
    const bool apartmentInitialized = com::succeeded(com::CoInitialize());
    {
        // This block destroys the program while the apartment and the Qt application are still
        // there.
        const std::unique_ptr<ServerProgram> program = start.makeProgram(argc, argv);
        program->setDesktopStarter(startDesktop);
        program->serveWithoutDesktop();
        if (!program->isEnding() && application) {
            // Queued, so that the exit is carried out by the running event loop, not inside the
            // code that emits ended().
            QObject::connect(
                program.get(), &ServerProgram::ended, application.get(), [] { QCoreApplication::exit(0); },
                Qt::QueuedConnection);
            QCoreApplication::exec();
        }
    }
    if (apartmentInitialized)
        com::CoUninitialize();
    return 0;
}

} // namespace servershared
