// quenlow-word: the stand-in Word. Started by activation (-Embedding) it
// serves Word's classes invisibly; started by a person, optionally with
// files to open, it shows its windows. --regserver and --unregserver
// register or remove its classes.
#include "platform/typelib/word_library.h"
#include "servers/shared/desktop_application.h"
#include "servers/shared/run_server_program.h"
#include "servers/word/program/server_classes.h"
#include "servers/word/program/word_program.h"

#include <memory>

int main(int argc, char** argv) {
    return servershared::runServerProgram(
        argc, argv,
        {"quenlow-word", wordprogram::serverClasses(), typelib::word::registerForTracing,
         [](int argc, char** argv) { return std::make_unique<wordprogram::WordProgram>(argc, argv); },
         [](int& argc, char** argv) {
             return servershared::startDesktopApplication(argc, argv, "quenlow-word");
         }});
}
