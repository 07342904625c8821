// quenlow-word: the stand-in Word. Started by activation (-Embedding) it
// serves Word's classes invisibly; started by a person, optionally with
// files to open, it shows its windows. --regserver and --unregserver
// register or remove its classes.
//
// Its windows and the widget libraries they need are a module of their
// own, quenlow-word-desktop.so beside the executable, loaded when Word
// first needs its desktop: a Word started by activation serves its first
// calls without loading them.
#include "platform/typelib/word_library.h"
#include "servers/shared/desktop_module.h"
#include "servers/shared/run_server_program.h"
#include "servers/word/program/server_classes.h"
#include "servers/word/program/word_desktop.h"
#include "servers/word/program/word_program.h"

#include <memory>

int main(int argc, char** argv) {
    servershared::DesktopModule module("quenlow-word-desktop.so", wordprogram::desktopPartsEntry);
    auto parts = [&]() -> const wordprogram::DesktopParts& {
        return *static_cast<const wordprogram::DesktopParts*>(module.provided());
    };
    return servershared::runServerProgram(
        argc, argv,
        {"quenlow-word", wordprogram::serverClasses(), typelib::word::registerForTracing,
         [&](int argc, char** argv) { return std::make_unique<wordprogram::WordProgram>(argc, argv, parts); },
         [&](int& argc, char** argv) { return parts().startApplication(argc, argv); }});
}
