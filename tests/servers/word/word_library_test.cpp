/*
 * Checks the description of Word's type library against what clients depend on: unique
 * identifiers, fixed interface and class ids, and the order of parameters. No application or
 * document is created; the tests read the static tables alone. A mistake in these tables would
 * reach clients as a call to the wrong member or an argument in the wrong place.
 */
#include "platform/com/text.h"
#include "platform/typelib/word_library.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

using namespace typelib::word;

// Member ids and names need to be unique only within their interface, so those two sets start
// afresh for each one, while the set of interface ids spans the whole library.
TEST(WordLibrary, EveryInterfaceHasDistinctIdsNamesAndIdentifiers) {
    std::set<std::string> identifiers;
    for (const com::InterfaceInfo* info : interfaces()) {
        SCOPED_TRACE(std::string(info->name));
        EXPECT_EQ(info->library, "Word");
        // The second part of insert's result is false when the value was already in the set, which
        // is how repeats are found.
        EXPECT_TRUE(identifiers.insert(com::formatGuid(info->iid)).second) << "identifier used twice";
        std::set<com::DispId> ids;
        std::set<std::string> names;
        for (const auto& member : info->members) {
            EXPECT_TRUE(ids.insert(member.id).second) << member.name << " repeats an id";
            EXPECT_TRUE(names.insert(std::string(member.name)).second) << member.name << " is listed twice";
            EXPECT_NE(member.kinds, 0) << member.name << " has no kind";
        }
        // Compares addresses, not contents: a lookup by id has to lead back to the very entry that
        // is listed.
        EXPECT_EQ(findInterface(info->iid), info);
    }
}

TEST(WordLibrary, FixedIdentifiersAreTheOnesClientsUse) {
    struct Row {
        const com::InterfaceInfo* info;
        const char* iid;
    };
    // Clients ask for these interfaces by number, so a changed digit would make them fail even if
    // all the names were right.
    const Row rows[] = {
        {&application, "{00020970-0000-0000-C000-000000000046}"},
        {&document, "{0002096B-0000-0000-C000-000000000046}"},
        {&applicationEvents, "{00020A00-0000-0000-C000-000000000046}"},
        {&documentEvents, "{000209F6-0000-0000-C000-000000000046}"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.iid);
        EXPECT_EQ(com::formatGuid(row.info->iid), row.iid);
    }
    EXPECT_EQ(com::formatGuid(applicationClass), "{000209FF-0000-0000-C000-000000000046}");
}

// Clients that pass arguments by position rely on this order, and a swapped pair would still be
// accepted when the types agree.
TEST(WordLibrary, ParametersStandInWordsOrder) {
    struct Row {
        const com::InterfaceInfo* info;
        const char* member;
        std::size_t count;
        std::size_t index;
        const char* name;
    };
    // The index counts from 0, so 14 is the last of 15 parameters. The count catches a parameter
    // left out or added, even behind the one that is named.
    const Row rows[] = {
        {&documents, "Open", 15, 0, "FileName"},
        {&documents, "Open", 15, 6, "Revert"},
        {&documents, "Open", 15, 9, "Format"},
        {&documents, "Open", 15, 14, "NoEncodingDialog"},
        {&find, "Execute", 15, 0, "FindText"},
        {&find, "Execute", 15, 9, "ReplaceWith"},
        {&find, "Execute", 15, 10, "Replace"},
        {&find, "Execute", 15, 14, "MatchControl"},
        {&tables, "Add", 5, 0, "Range"},
        {&tables, "Add", 5, 4, "AutoFitBehavior"},
        {&bookmarks, "Add", 2, 0, "Range"},
        {&bookmarks, "Add", 2, 1, "Name"},
        {&selection, "MoveRight", 3, 0, "Unit"},
        {&selection, "Goto", 4, 3, "Name"},
        {&document, "Range", 2, 1, "End"},
        {&document, "ComputeStatistics", 2, 1, "IncludeFootnotesAndEndnotes"},
        {&document, "SaveAs", 16, 0, "FileName"},
        {&application, "Quit", 3, 0, "SaveChanges"},
        {&application, "CentimetersToPoints", 1, 0, "Centimeters"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.info->name) + "." + row.member);
        const com::MemberInfo* member = row.info->find(com::utf16(row.member));
        // A missing member ends the test here, before the pointer is used below.
        ASSERT_NE(member, nullptr);
        EXPECT_EQ(member->parameterCount(), row.count);
        EXPECT_EQ(member->parameter(row.index), row.name);
    }
}

} // namespace
