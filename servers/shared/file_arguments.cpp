/*
 * Picks the file names out of the command line, passing over the program's name, empty arguments,
 * options with a dash and the switches COM adds when it starts a server.
 */
#include "servers/shared/file_arguments.h"

#include "platform/com/text.h"

#include <string_view>

namespace servershared {

QStringList fileArguments(int argc, char** argv) {
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.empty() || argument.front() == '-')
            continue;
        // An absolute path begins with a slash too, so these are compared whole: "/embedding" is
        // skipped, "/Embedding.xls" is kept.
        if (com::equalsIgnoringCase(com::utf16(argument), u"/Embedding") ||
            com::equalsIgnoringCase(com::utf16(argument), u"/Automation"))
            continue;
        files.push_back(QString::fromLocal8Bit(argv[i]));
    }
    return files;
}

} // namespace servershared
