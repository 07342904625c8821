// quenlow-com [--new | --running] [--timeout SECONDS] PROGID STATEMENT...
//
// Runs each statement on the application object registered under PROGID and
// prints its result; see statement_parser.h for what a statement may say.

#include "automation/error.h"
#include "automation/value_text.h"
#include "platform/com/apartment.h"
#include "tools/application_object.h"
#include "tools/call_timeout.h"
#include "tools/statement_runner.h"

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

// Kept apart from 1, the exit code for an object that could not be reached or a statement that
// failed.
constexpr int usageExit = 2;
constexpr std::chrono::seconds defaultTimeout{60};

int usage(std::ostream& out, int exitCode) {
    // Shared by --help on standard output and by errors on standard error. The default of 60 is
    // written out here and has to change together with defaultTimeout.
    out << "Usage: quenlow-com [--new | --running] [--timeout SECONDS] PROGID STATEMENT...\n"
           "Runs each statement on the automation server's application object and prints its result.\n"
           "  --new              create a new instance\n"
           "  --running          use the running instance\n"
           "  --timeout SECONDS  fail a call the server has not answered within SECONDS (default 60)\n"
           "Without --new or --running: the running instance, else a new one.\n"
           "A statement is a chain of members, each with optional arguments, positional then named,\n"
           "or an assignment to the last member of a chain:\n"
           "  ActiveDocument.Tables.Item(1).Rows.Count\n"
           "  Documents.Add(Template:=\"normal.dot\", Visible:=True)\n"
           "  ActiveSheet.Cells(1, 1) = \"x\"\n"
        << std::flush;
    return exitCode;
}

// A whole number of seconds from 1 on; none for anything else.
std::optional<std::chrono::seconds> secondsFrom(const char* text) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an older error would otherwise be
    // taken for its own.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // Refuses a text without digits, anything after the number, as in "5s", and values outside 1
    // to 86400, which is one day.
    if (end == text || *end != '\0' || errno != 0 || value < 1 || value > 24L * 60 * 60)
        return std::nullopt;
    return std::chrono::seconds(value);
}

int run(tools::Connection connection, std::chrono::seconds timeout, const std::string& progId,
        const std::vector<std::string>& statements) {
    com::Variant application;
    try {
        application = tools::applicationObject(progId, connection);
    } catch (const automation::Error& error) {
        std::cerr << error.what() << std::endl;
        return 1;
    }
    tools::StatementRunner runner(std::move(application));
    // Set up only after the connection is made, so the limit covers the statements' calls and not
    // the start of a server. As the later local it is destroyed first, before the runner lets go
    // of the application.
    tools::CallTimeout bound(timeout);
    return tools::runStatements(runner, statements, std::cout, std::cerr, automation::userDecimalSeparator(),
                                timeout);
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    tools::Connection connection = tools::Connection::RunningElseNew;
    std::chrono::seconds timeout = defaultTimeout;
    int next = 1;
    // The first argument without leading dashes is PROGID and ends the options, so statements are
    // not searched for them.
    for (; next < argc && std::strncmp(argv[next], "--", 2) == 0; ++next) {
        std::string option = argv[next];
        if (option == "--help")
            return usage(std::cout, 0);
        if (option == "--")
            break;
        if (option == "--timeout") {
            std::optional<std::chrono::seconds> given =
                next + 1 < argc ? secondsFrom(argv[next + 1]) : std::nullopt;
            if (!given) {
                std::cerr << "quenlow-com: --timeout needs a whole number of seconds from 1 on\n";
                return usage(std::cerr, usageExit);
            }
            timeout = *given;
            // Steps over the value; the loop's own increment then steps over the option.
            ++next;
            continue;
        }
        // A connection that is no longer the default means that one of the two options was already
        // given, so a second is refused, even the same one again.
        if ((option != "--new" && option != "--running") || connection != tools::Connection::RunningElseNew) {
            std::cerr << "quenlow-com: unexpected option " << option << "\n";
            return usage(std::cerr, usageExit);
        }
        connection = option == "--new" ? tools::Connection::New : tools::Connection::Running;
    }
    // True only when the loop stopped at "--", which it leaves in place.
    if (next < argc && std::string(argv[next]) == "--")
        ++next;
    if (next >= argc) {
        std::cerr << "quenlow-com: no programmatic identifier given\n";
        return usage(std::cerr, usageExit);
    }
    std::string progId = argv[next++];
    std::vector<std::string> statements(argv + next, argv + argc);

    com::CoInitialize();
    // The application object lives inside run, so it is released before CoUninitialize.
    int exitCode = run(connection, timeout, progId, statements);
    com::CoUninitialize();
    return exitCode;
}
