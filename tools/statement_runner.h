#pragma once

#include "automation/call_by_name.h"
#include "platform/com/variant.h"
#include "tools/statement.h"

#include <chrono>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tools {

// Runs statements on an application object through the call convention by
// name: every member is called with its result asked for (method or get);
// an assignment puts the value into its last member.
class StatementRunner {
public:
    explicit StatementRunner(com::Variant application) : application_(std::move(application)) {}

    // The statement's result; none for an assignment. Failures raise
    // automation::Error.
    std::optional<com::Variant> run(const Statement& statement);

private:
    com::Variant evaluate(const Chain& chain, std::size_t count);
    com::Variant evaluate(const Expression& expression);
    std::vector<automation::Argument> arguments(const Member& member);

    com::Variant application_;
};

// Reads and runs each statement in order, printing each result to `out`
// as resultText writes it. The first statement that fails ends the run with
// 1, printing to `error` which one it was and why ("Statement 3
// (ActiveDocument.Name) failed: ..."; a call that ran out of
// `callTimeout` says so); the ones before it stay done. 0 when every
// statement ran.
int runStatements(StatementRunner& runner, std::span<const std::string> statements, std::ostream& out,
                  std::ostream& error, char decimalSeparator,
                  std::optional<std::chrono::seconds> callTimeout = std::nullopt);

} // namespace tools
