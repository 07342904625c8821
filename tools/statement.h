#pragma once

#include "platform/com/variant.h"

#include <optional>
#include <string>
#include <vector>

namespace tools {

struct Member;

// Members called one on the result of the other, from the application object.
using Chain = std::vector<Member>;

// An argument as written: a literal value, or a chain whose value it is.
struct Expression {
    std::string name; // a named argument's name; empty for a positional one
    com::Variant literal;
    Chain chain; // when not empty, the value is this chain's result
};

struct Member {
    std::string name;
    std::vector<Expression> arguments;
};

// `Chain` alone calls it and shows the result; `Chain = value` puts the
// value into the chain's last member, whose arguments are then its indices.
struct Statement {
    Chain target;
    std::optional<Expression> assigned;
};

} // namespace tools
