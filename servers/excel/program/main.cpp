// quenlow-excel: the stand-in Excel. Started by activation (-Embedding) it
// serves one Excel application object invisibly; started by a person,
// optionally with workbooks to open, it shows its windows. --regserver and
// --unregserver register or remove its class.
#include "platform/com/apartment.h"
#include "platform/com/local_server.h"
#include "platform/typelib/excel_library.h"
#include "servers/excel/program/excel_program.h"
#include "servers/excel/program/server_classes.h"

#include <QApplication>
#include <cstdlib>

namespace {
// An Excel started by activation where there is no display still serves
// its clients; it only has nowhere to show its windows.
void useOffscreenWithoutDisplay() {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}
} // namespace

int main(int argc, char** argv) {
    if (auto code = com::handleRegistrationArguments(argc, argv, excelprogram::serverClasses()))
        return *code;
    useOffscreenWithoutDisplay();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quenlow-excel"));
    QApplication::setQuitOnLastWindowClosed(false);

    typelib::excel::registerForTracing();
    const bool apartmentInitialized = com::succeeded(com::CoInitialize());
    {
        excelprogram::ExcelProgram program(argc, argv);
        QObject::connect(
            &program, &excelprogram::ExcelProgram::ended, &application, [] { QCoreApplication::exit(0); },
            Qt::QueuedConnection);
        application.exec();
    }
    if (apartmentInitialized)
        com::CoUninitialize();
    return 0;
}
