/*
 * Evaluates parsed statements against one application object and prints what they give. run walks
 * the target chain through evaluate, which calls each member on the result of the one before;
 * arguments and evaluate call each other for chains nested in arguments. Every chain, nested or
 * not, starts again from application_. runStatements parses and runs one text at a time, so a
 * syntax error in the third statement appears only after the first two have taken effect.
 */
#include "tools/statement_runner.h"

#include "automation/error.h"
#include "tools/call_timeout.h"
#include "tools/result_text.h"
#include "tools/statement_parser.h"

#include <ostream>

namespace tools {

std::vector<automation::Argument> StatementRunner::arguments(const Member& member) {
    // Chains among the arguments are evaluated completely before the call.
    std::vector<automation::Argument> result;
    result.reserve(member.arguments.size());
    for (const auto& expression : member.arguments) {
        automation::Argument argument(evaluate(expression));
        argument.name = expression.name;
        result.push_back(std::move(argument));
    }
    return result;
}

// Calls the first count members. A count of 0 gives the application object itself, which is what
// an assignment to a one-member chain such as "Visible = True" needs.
com::Variant StatementRunner::evaluate(const Chain& chain, std::size_t count) {
    com::Variant value = application_;
    for (std::size_t i = 0; i < count; ++i) {
        std::vector<automation::Argument> given = arguments(chain[i]);
        // The result goes to a separate variant because value is still the object being called.
        com::Variant next;
        automation::invoke(value, chain[i].name, automation::CallKind::MethodOrGet, given, &next);
        value = std::move(next);
    }
    return value;
}

com::Variant StatementRunner::evaluate(const Expression& expression) {
    return expression.chain.empty() ? expression.literal
                                    : evaluate(expression.chain, expression.chain.size());
}

std::optional<com::Variant> StatementRunner::run(const Statement& statement) {
    if (!statement.assigned)
        return evaluate(statement.target, statement.target.size());
    // Stops one member early, since the last one is to be put, not read. The target must have at
    // least one member, which the parser ensures.
    com::Variant object = evaluate(statement.target, statement.target.size() - 1);
    const Member& last = statement.target.back();
    std::vector<automation::Argument> given = arguments(last);
    // The value goes after the indices: "Item(2) = 5" passes 2, then 5.
    given.emplace_back(evaluate(*statement.assigned));
    automation::invoke(object, last.name, automation::CallKind::Put, given, nullptr);
    return std::nullopt;
}

int runStatements(StatementRunner& runner, std::span<const std::string> statements, std::ostream& out,
                  std::ostream& error, char decimalSeparator,
                  std::optional<std::chrono::seconds> callTimeout) {
    for (std::size_t index = 0; index < statements.size(); ++index) {
        const std::string& text = statements[index];
        try {
            std::optional<com::Variant> result = runner.run(parseStatement(text));
            // An assignment has no result and prints nothing. The flush makes the output visible
            // before the next statement starts, which may take long.
            if (result)
                out << resultText(*result, decimalSeparator) << std::flush;
        } catch (const automation::Error& failure) {
            // The timeout wording needs both the timeout code and a known limit; otherwise the
            // error's own text is used.
            const std::string reason = failure.code() == com::RPC_E_TIMEOUT && callTimeout
                                           ? noAnswerText(*callTimeout)
                                           : std::string(failure.what());
            error << "Statement " << index + 1 << " (" << text << ") failed: " << reason << std::endl;
            return 1;
        }
    }
    return 0;
}

} // namespace tools
