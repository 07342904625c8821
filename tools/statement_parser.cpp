/*
 * Parses one statement by recursive descent, without a separate token pass. A single cursor,
 * position_, moves over the text while chain, member and value call one another, so an argument
 * can itself be a chain with arguments. The two places that must look ahead, named arguments and
 * keywords, save the cursor and set it back when the guess fails. Errors leave through fail, which
 * reports the cursor, so the cursor has to stand at the offending text when it is called. The
 * finished Statement holds its own strings and does not depend on the text.
 */
#include "tools/statement_parser.h"

#include "automation/error.h"
#include "platform/com/text.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>

namespace tools {

namespace {

// Holds a view of the text, not a copy, and reads it once from start to end; parseStatement makes
// a new one for each statement.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    Statement statement() {
        Statement result;
        result.target = chain();
        skipBlanks();
        if (accept('=')) {
            result.assigned = value();
            // Only the last member is checked, since it alone receives the value; earlier members
            // are ordinary calls and may have named arguments. back() is valid because chain()
            // stores at least one member. The check runs after the value is read, so the reported
            // column lies behind it.
            for (const auto& argument : result.target.back().arguments)
                if (!argument.name.empty())
                    fail("an assignment takes no named arguments");
        }
        // Without this check a statement such as "Name Name" would run its first word and ignore
        // the rest.
        skipBlanks();
        if (position_ < text_.size())
            fail("unexpected text");
        return result;
    }

private:
    Chain chain() {
        Chain result;
        result.push_back(member());
        while (accept('.'))
            result.push_back(member());
        return result;
    }

    Member member() {
        Member result{name("a member name"), {}};
        if (!accept('('))
            return result;
        // Empty parentheses give the same Member as none at all. They are tested here because the
        // loop below demands at least one argument.
        if (accept(')'))
            return result;
        do {
            Expression argument = namedOrPositional();
            // Looking at the previous argument is enough: once one is named, each later one must
            // be named too, or parsing stops here.
            if (argument.name.empty() && !result.arguments.empty() && !result.arguments.back().name.empty())
                fail("positional arguments come before named ones");
            result.arguments.push_back(std::move(argument));
        } while (accept(','));
        expect(')');
        return result;
    }

    // A leading name may be an argument's name or the start of its value, and only ":=" tells
    // which. For "Index:=2" the name is kept and 2 is read as the value; for "Selection.Start" the
    // cursor returns to the "S" and value() reads the whole chain.
    Expression namedOrPositional() {
        skipBlanks();
        std::size_t start = position_;
        if (startsName()) {
            std::string argumentName = name("a name");
            skipBlanks();
            if (text_.substr(position_, 2) == ":=") {
                position_ += 2;
                Expression result = value();
                result.name = std::move(argumentName);
                return result;
            }
        }
        position_ = start;
        return value();
    }

    Expression value() {
        skipBlanks();
        if (position_ >= text_.size())
            fail("a value expected");
        // The character decides the kind of value: a quote, a sign or digit, or the start of a
        // name. A number cannot begin with a point, so ".5" is refused and "0.5" is read.
        char c = text_[position_];
        if (c == '"')
            return {{}, com::Variant(com::utf16(quoted())), {}};
        if (c == '-' || c == '+' || std::isdigit(static_cast<unsigned char>(c)))
            return {{}, number(), {}};
        if (startsName()) {
            std::size_t start = position_;
            std::string word = name("a value");
            skipBlanks();
            // A keyword counts only when it stands alone. "True" is the Boolean, but "True.Name"
            // and "True(1)" are chains whose first member is called True.
            bool continues = position_ < text_.size() && (text_[position_] == '.' || text_[position_] == '(');
            if (!continues) {
                if (auto keyword = keywordValue(word))
                    return {{}, std::move(*keyword), {}};
            }
            // chain() reads the first name itself, so the cursor goes back in front of it.
            position_ = start;
            return {{}, {}, chain()};
        }
        fail("a value expected");
    }

    // Matches without regard to case. Empty and Missing differ: the first is a default Variant,
    // the second the marker for an argument left out.
    static std::optional<com::Variant> keywordValue(const std::string& word) {
        std::u16string wide = com::utf16(word);
        if (com::equalsIgnoringCase(wide, std::string_view("True")))
            return com::Variant(true);
        if (com::equalsIgnoringCase(wide, std::string_view("False")))
            return com::Variant(false);
        if (com::equalsIgnoringCase(wide, std::string_view("Empty")))
            return com::Variant();
        if (com::equalsIgnoringCase(wide, std::string_view("Missing")))
            return com::Variant::missing();
        return std::nullopt;
    }

    // Finds the extent of the number first, then converts it. "12" becomes an integer,
    // "3000000000" is too large for 32 bits and falls through to a double, and "12.0" or "1e3" is
    // a double because of how it is written.
    com::Variant number() {
        std::size_t start = position_;
        if (text_[position_] == '-' || text_[position_] == '+')
            ++position_;
        bool whole = true;
        skipDigits();
        if (position_ < text_.size() && text_[position_] == '.') {
            whole = false;
            ++position_;
            skipDigits();
        }
        if (position_ < text_.size() && (text_[position_] == 'e' || text_[position_] == 'E')) {
            whole = false;
            ++position_;
            if (position_ < text_.size() && (text_[position_] == '-' || text_[position_] == '+'))
                ++position_;
            skipDigits();
        }
        std::string_view written = text_.substr(start, position_ - start);
        // std::from_chars accepts a minus sign but no plus sign.
        if (written.front() == '+')
            written.remove_prefix(1);
        if (whole) {
            std::int32_t integer = 0;
            auto [end, status] = std::from_chars(written.data(), written.data() + written.size(), integer);
            if (status == std::errc() && end == written.data() + written.size())
                return com::Variant(integer);
        }
        double real = 0;
        auto [end, status] = std::from_chars(written.data(), written.data() + written.size(), real);
        // The whole extent must be used up. This refuses a lone "-" and also "1e", where the
        // conversion stops before the "e". The cursor goes back so that the column names the start
        // of the number.
        if (status != std::errc() || end != written.data() + written.size()) {
            position_ = start;
            fail("a number expected");
        }
        return com::Variant(real);
    }

    std::string quoted() {
        ++position_; // the opening quote
        std::string result;
        while (position_ < text_.size()) {
            char c = text_[position_++];
            if (c == '"')
                return result;
            // A backslash before any other character stays as it is, so "C:\temp" needs no
            // doubling. One just before the closing quote must be doubled, or it escapes the quote
            // and the string runs on.
            if (c == '\\' && position_ < text_.size() &&
                (text_[position_] == '"' || text_[position_] == '\\'))
                c = text_[position_++];
            result += c;
        }
        fail("the string has no closing quote");
    }

    std::string name(const char* what) {
        skipBlanks();
        if (!startsName())
            fail(std::string(what) + " expected");
        // The first character is already known not to be a digit; digits are allowed from the
        // second on.
        std::size_t start = position_;
        while (position_ < text_.size() &&
               (std::isalnum(static_cast<unsigned char>(text_[position_])) || text_[position_] == '_'))
            ++position_;
        return std::string(text_.substr(start, position_ - start));
    }

    bool startsName() const {
        // The cast to unsigned char matters in all these tests: the character functions are
        // undefined for negative values, which bytes above 127 have where char is signed.
        return position_ < text_.size() &&
               (std::isalpha(static_cast<unsigned char>(text_[position_])) || text_[position_] == '_');
    }

    void skipDigits() {
        while (position_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[position_])))
            ++position_;
    }

    void skipBlanks() {
        while (position_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[position_])))
            ++position_;
    }

    // Skips blanks even when the character does not match, so "Documents ( 1 ) . Name" is read
    // like the form without spaces, and a following fail points at the next visible character.
    bool accept(char c) {
        skipBlanks();
        if (position_ < text_.size() && text_[position_] == c) {
            ++position_;
            return true;
        }
        return false;
    }

    void expect(char c) {
        if (!accept(c))
            fail(std::string("\"") + c + "\" expected");
    }

    [[noreturn]] void fail(const std::string& what) const {
        // Columns count from 1 and in bytes, so a multi-byte character before the error moves the
        // number by more than one.
        throw automation::Error("Syntax error in \"" + std::string(text_) + "\" at column " +
                                    std::to_string(position_ + 1) + ": " + what,
                                com::E_INVALIDARG);
    }

    std::string_view text_;
    // Stays between 0 and text_.size(); the latter means that the text is used up.
    std::size_t position_ = 0;
};

} // namespace

Statement parseStatement(std::string_view text) {
    return Parser(text).statement();
}

} // namespace tools
