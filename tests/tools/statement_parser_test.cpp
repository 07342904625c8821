/*
 * Checks the statement parser with two tables: one pairs statements with the form they must parse
 * to, the other pairs broken statements with the exact message they must raise. The written()
 * overloads turn a parsed statement back into text and call each other for chains nested in
 * arguments and values, so one string comparison covers the whole tree. Literals show their type
 * in that text, which lets a row tell an integer from a floating-point number.
 */
#include "automation/error.h"
#include "tests/support/recording_dispatch.h"
#include "tools/statement_parser.h"

#include <gtest/gtest.h>

using tools::parseStatement;

namespace {

// The statement written back in one canonical form, to compare with what
// a test writes down: members joined by ".", arguments in parentheses,
// literals as describe() writes them, chains in brackets.
std::string written(const tools::Chain& chain);

// An expression with an empty chain is a literal. The brackets keep the two apart: the literal
// Empty is written bare, the chain Empty.Value as [Empty.Value].
std::string written(const tools::Expression& expression) {
    std::string out = expression.name.empty() ? "" : expression.name + ":=";
    if (!expression.chain.empty())
        return out + "[" + written(expression.chain) + "]";
    return out + testsupport::describe(expression.literal);
}

std::string written(const tools::Chain& chain) {
    std::string out;
    for (const auto& member : chain) {
        if (!out.empty())
            out += ".";
        out += member.name;
        // Empty parentheses leave no trace in the form: Documents.Add() is written as
        // Documents.Add.
        if (member.arguments.empty())
            continue;
        out += "(";
        for (std::size_t i = 0; i < member.arguments.size(); ++i)
            out += (i ? ", " : "") + written(member.arguments[i]);
        out += ")";
    }
    return out;
}

std::string written(const tools::Statement& statement) {
    std::string out = written(statement.target);
    if (statement.assigned)
        out += " = " + written(*statement.assigned);
    return out;
}

TEST(StatementParser, Forms) {
    struct Case {
        const char* text;
        const char* form;
    };
    // A whole number becomes I4 while it fits: 3000000000 is above 2147483647 and turns into R8,
    // as does 1E3 for its exponent. Empty and True are literals when they stand alone, in any mix
    // of case shown here, but member names when a dot or parenthesis follows. In a string a
    // backslash escapes a quote or a backslash; before the p of "\path" it stays.
    const Case cases[] = {
        {"Visible", "Visible"},
        {"ActiveDocument.Tables.Item(1).Rows.Count", "ActiveDocument.Tables.Item(I4:1).Rows.Count"},
        {" ActiveDocument . Tables . Item ( 1 ) ", "ActiveDocument.Tables.Item(I4:1)"},
        {"Documents.Add()", "Documents.Add"},
        {"Selection.Font.Size = 12", "Selection.Font.Size = I4:12"},
        {"Visible = True", "Visible = Bool:-1"},
        {"Visible=false", "Visible = Bool:0"},
        {"ActiveSheet.Cells(1, 1) = \"x\"", "ActiveSheet.Cells(I4:1, I4:1) = BStr:x"},
        {"Selection.TypeText(\"say \\\"hi\\\" \\\\ C:\\path\")",
         "Selection.TypeText(BStr:say \"hi\" \\ C:\\path)"},
        {"Selection.TypeText(\"Текст:\")", "Selection.TypeText(BStr:Текст:)"},
        {"Add(Range:=Selection.Range, NumRows:=5)", "Add(Range:=[Selection.Range], NumRows:=I4:5)"},
        {"Goto(\"x\", What:=-1, Name:=\"klop\")", "Goto(BStr:x, What:=I4:-1, Name:=BStr:klop)"},
        {"F(12, -1, 2.5, 1E3, +4)", "F(I4:12, I4:-1, R8:2.5, R8:1000, I4:4)"},
        {"F(3000000000)", "F(R8:3000000000)"},
        {"F(Empty, Missing, TRUE)", "F(Empty, Error:80020004, Bool:-1)"},
        {"F(Empty.Value, True(1))", "F([Empty.Value], [True(I4:1)])"},
        {"Range = Selection.Range", "Range = [Selection.Range]"},
        {"Range(\"A1\", Cells.Item(3, 4)).Value2", "Range(BStr:A1, [Cells.Item(I4:3, I4:4)]).Value2"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(written(parseStatement(row.text)), row.form);
    }
}

TEST(StatementParser, SyntaxErrorsNameTheColumn) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Columns count from 1, and an error at the end of the text points one past it: "Item(1" has 6
    // characters, so the missing parenthesis is reported at column 7. Named arguments in an
    // assignment are refused only there, at column 18 of a text of 17.
    const Case cases[] = {
        {"", "Syntax error in \"\" at column 1: a member name expected"},
        {"Documents.", "Syntax error in \"Documents.\" at column 11: a member name expected"},
        {"Item(1", "Syntax error in \"Item(1\" at column 7: \")\" expected"},
        {"Item(1,)", "Syntax error in \"Item(1,)\" at column 8: a value expected"},
        {"Add(Range:=1, 2)",
         "Syntax error in \"Add(Range:=1, 2)\" at column 16: positional arguments come before named ones"},
        {"TypeText(\"open)",
         "Syntax error in \"TypeText(\"open)\" at column 16: the string has no closing quote"},
        {"Visible = ", "Syntax error in \"Visible = \" at column 11: a value expected"},
        {"Visible True", "Syntax error in \"Visible True\" at column 9: unexpected text"},
        {"Cells(Row:=1) = 2",
         "Syntax error in \"Cells(Row:=1) = 2\" at column 18: an assignment takes no named arguments"},
        {"F(-)", "Syntax error in \"F(-)\" at column 3: a number expected"},
        {"3.Visible", "Syntax error in \"3.Visible\" at column 1: a member name expected"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        try {
            parseStatement(row.text);
            ADD_FAILURE() << "parsed";
        } catch (const automation::Error& error) {
            EXPECT_STREQ(error.what(), row.message);
        }
    }
}

} // namespace
