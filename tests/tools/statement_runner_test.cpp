/*
 * Runs statements against a small recording object model and checks what reached it: the order of
 * calls, their flags and the order of their arguments, along with the text printed. Model builds
 * the objects and the runner, and its run() passes statements through. The tests then read the
 * shared journal for the order across objects, and an object's own invocations for the details of
 * a call. Result formatting is tested apart from this, on values built directly.
 */
#include "tests/support/recording_dispatch.h"
#include "tools/result_text.h"
#include "tools/statement_runner.h"

#include <gtest/gtest.h>
#include <sstream>

using testsupport::describe;
using testsupport::Invocation;
using testsupport::RecordingDispatch;

namespace {

// Goes through the interface pointer, so that the variant holds the object as IDispatch and the
// runner can call members on it.
com::Variant objectValue(const com::ComPtr<RecordingDispatch>& object) {
    return com::Variant(com::ComPtr<com::IDispatch>(object.get()));
}

// A small object model: the application hands out documents and a
// selection; every call over the three objects lands in one journal.
struct Model {
    // One journal shared by several objects, because separate records could not show which object
    // was called first.
    std::shared_ptr<std::vector<std::string>> journal = std::make_shared<std::vector<std::string>>();
    com::ComPtr<RecordingDispatch> application = com::makeObject<RecordingDispatch>();
    com::ComPtr<RecordingDispatch> documents = com::makeObject<RecordingDispatch>();
    com::ComPtr<RecordingDispatch> selection = com::makeObject<RecordingDispatch>();
    com::ComPtr<RecordingDispatch> range = com::makeObject<RecordingDispatch>();
    // Has to stay below application: members are initialised in the order they are declared, and
    // this one uses it.
    tools::StatementRunner runner{objectValue(application)};

    Model() {
        // The range is left out, as the tests only pass it on as a value and call nothing on it.
        for (auto* object : {&application, &documents, &selection})
            (*object)->journal = journal;
        // The handlers capture this, so a Model has to stay where it was built; a copy's handlers
        // would still point at the first one.
        application->member("Documents", [this](const Invocation&) { return objectValue(documents); })
            .member("Selection", [this](const Invocation&) { return objectValue(selection); })
            .member("Visible")
            .member("Cells")
            .member("Range")
            .member("Ratio", [](const Invocation&) { return com::Variant(2.5); })
            .member("Broken", [](const Invocation&) -> com::Variant {
                throw com::DispatchError(com::E_FAIL, "The application is busy.");
            });
        documents->member("Count", [](const Invocation&) { return com::Variant(3); })
            .member("Item", [this](const Invocation&) { return objectValue(selection); })
            .member("Add", [this](const Invocation&) { return objectValue(selection); });
        // Objects passed as arguments are not among those that record them:
        // a record holding its own object would keep it alive.
        selection->member("Range", [this](const Invocation&) { return objectValue(range); })
            .member("TypeText")
            .member("Text", [](const Invocation&) { return com::Variant(u"Текст"); });
    }

    std::string run(std::initializer_list<std::string> statements, int expectedExit = 0,
                    std::string* errors = nullptr) {
        std::ostringstream out, error;
        std::vector<std::string> texts(statements);
        // The separator is fixed to a point, so the expected texts do not depend on the user's
        // locale. EXPECT rather than ASSERT lets the output still be returned when the exit code
        // is wrong.
        EXPECT_EQ(tools::runStatements(runner, texts, out, error, '.'), expectedExit);
        if (errors)
            *errors = error.str();
        return out.str();
    }
};

TEST(StatementRunner, ChainsAreCalledAsMethodOrGet) {
    Model model;
    EXPECT_EQ(model.run({"Documents.Count"}), "3\n");
    EXPECT_EQ(*model.journal, (std::vector<std::string>{"Documents", "Count"}));
    // The text of a statement does not tell a method from a property, so both flags are sent and
    // the object decides.
    EXPECT_EQ(model.application->invocations[0].flags, com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET);
    EXPECT_EQ(model.documents->invocations[0].flags, com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET);
    EXPECT_TRUE(model.documents->invocations[0].resultAsked);
}

TEST(StatementRunner, MemberWithArgumentsIsMethodOrGet) {
    Model model;
    EXPECT_EQ(model.run({"Documents.Item(2).Text"}), "Текст\n");
    const Invocation& item = model.documents->invocations[0];
    EXPECT_EQ(item.member, "Item");
    EXPECT_EQ(item.flags, com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET);
    EXPECT_EQ(describe(item.args), std::vector<std::string>{"I4:2"});
}

TEST(StatementRunner, PutsAndIndexedPuts) {
    Model model;
    EXPECT_EQ(model.run({"Visible = True", "Cells(1, 5) = \"x\"", "Range = Selection.Range"}), "");
    const auto& calls = model.application->invocations;
    // Three statements make four calls here, because the value of the last one first reads
    // Selection from the application. The put of Range is therefore calls[3].
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].flags, com::DISPATCH_PROPERTYPUT);
    EXPECT_EQ(describe(calls[0].args), std::vector<std::string>{"Bool:-1"});
    EXPECT_EQ(calls[0].namedIds, std::vector<com::DispId>{com::DISPID_PROPERTYPUT});
    // IDispatch takes arguments last first, and the new value counts as the last: Cells(1, 5) =
    // "x" arrives as x, 5, 1.
    EXPECT_EQ(describe(calls[1].args), (std::vector<std::string>{"BStr:x", "I4:5", "I4:1"}));
    EXPECT_EQ(calls[3].member, "Range");
    // The value is an object, so it is put by reference; the plain values above use
    // DISPATCH_PROPERTYPUT.
    EXPECT_EQ(calls[3].flags, com::DISPATCH_PROPERTYPUTREF);
    // The value's chain ran before the put.
    EXPECT_EQ(*model.journal, (std::vector<std::string>{"Visible", "Cells", "Selection", "Range", "Range"}));
}

TEST(StatementRunner, ChainArgumentsRunFirstAndNamedOnesGoLastFirst) {
    Model model;
    EXPECT_EQ(model.run({"Documents.Add(\"t\", Template:=Selection.Range, Visible:=False)"}), "(object)\n");
    // Documents is resolved first, then the chain inside the argument, and Add is called once all
    // its arguments have values.
    EXPECT_EQ(*model.journal, (std::vector<std::string>{"Documents", "Selection", "Range", "Add"}));
    // The names are looked up in the order in which their values are passed, so that each
    // identifier lines up with its argument. Named values come first, last one leading, and the
    // positional "t" follows them.
    EXPECT_EQ(model.documents->lookups.back().names,
              (std::vector<std::string>{"Add", "Visible", "Template"}));
    EXPECT_EQ(describe(model.documents->invocations.back().args),
              (std::vector<std::string>{"Bool:0", "Dispatch", "BStr:t"}));
}

TEST(StatementRunner, FailureEndsTheRunAndEarlierStatementsStayDone) {
    struct Case {
        const char* statement;
        const char* message;
    };
    // Each failing statement is put third, after an assignment that prints nothing and Ratio,
    // which prints 2.5. The syntax error row expects the same output, so a statement that cannot
    // be parsed does not keep earlier ones from running.
    const Case cases[] = {
        {"Broken", "Statement 3 (Broken) failed: The application is busy\n"},
        {"Nothing", "Statement 3 (Nothing) failed: Method 'Nothing' not supported by automation object\n"},
        {"Ratio.Visible", "Statement 3 (Ratio.Visible) failed: Invalid variant operation\n"},
        {"Documents.(",
         "Statement 3 (Documents.() failed: Syntax error in \"Documents.(\" at column 11: a member "
         "name expected\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.statement);
        Model model;
        std::string errors;
        EXPECT_EQ(model.run({"Visible = True", "Ratio", row.statement, "Visible = False"}, 1, &errors),
                  "2.5\n");
        EXPECT_EQ(errors, row.message);
        const auto& calls = model.application->invocations;
        // A syntax error adds no call of its own, so the two earlier statements are the least to
        // expect.
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(describe(calls[0].args), std::vector<std::string>{"Bool:-1"});
        for (const auto& call : calls)
            EXPECT_FALSE(call.member == "Visible" &&
                         describe(call.args) == std::vector<std::string>{"Bool:0"})
                << "a statement after the failure ran";
    }
}

// Builds an array with both lower bounds at 1, hence the r + 1 and c + 1. The width is taken from
// the first row, so there has to be one and the others must not be longer.
com::Variant table(std::vector<std::vector<com::Variant>> rows) {
    com::SafeArray array(
        {{1, static_cast<std::uint32_t>(rows.size())}, {1, static_cast<std::uint32_t>(rows[0].size())}});
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            *array.element({static_cast<std::int32_t>(r + 1), static_cast<std::int32_t>(c + 1)}) = rows[r][c];
    return com::Variant(std::move(array));
}

TEST(ResultText, PrintedForms) {
    auto object = com::makeObject<RecordingDispatch>();
    com::SafeArray row({{0, 3}});
    row.elements() = {com::Variant(1), com::Variant(), com::Variant(u"c")};
    struct Case {
        const char* label;
        com::Variant value;
        std::string text;
    };
    // No result prints nothing at all, while an empty text still prints its newline. An error
    // value shows its low 16 bits: 0x800A07D7 ends in 0x07D7, which is 2007. In arrays a tab
    // separates cells and an empty cell leaves its place blank; one dimension prints as a single
    // row.
    const Case cases[] = {
        {"no result", com::Variant(), ""},
        {"an object", objectValue(object), "(object)\n"},
        {"a spreadsheet error value", com::Variant::fromError(com::hresult(0x800A07D7)), "Error 2007\n"},
        {"an integer", com::Variant(-12), "-12\n"},
        {"a number", com::Variant(1e20), "1E20\n"},
        {"an empty text", com::Variant(u""), "\n"},
        {"a Boolean", com::Variant(true), "True\n"},
        {"a two-dimensional array",
         table({{com::Variant(1.0), com::Variant(u"two"), com::Variant()},
                {com::Variant(true), com::Variant::fromError(com::hresult(0x800A07E7)), com::Variant(2.5)}}),
         "1\ttwo\t\nTrue\tError 2023\t2.5\n"},
        {"a one-dimensional array", com::Variant(std::move(row)), "1\t\tc\n"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        EXPECT_EQ(tools::resultText(item.value, '.'), item.text);
    }
    EXPECT_EQ(tools::resultText(com::Variant(2.5), ','), "2,5\n");
}

} // namespace
