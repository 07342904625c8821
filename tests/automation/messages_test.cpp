/*
 * Checks the text an error shows, built from a status code and a server's description: the
 * description trimmed at its end, else the system's text for the code, else the code in hex.
 */
#include "automation/error.h"

#include <gtest/gtest.h>

using namespace automation;

namespace {

TEST(FailureMessage, DescriptionTrimmedElseSystemTextElseCode) {
    struct Case {
        const char* label;
        com::HRESULT code;
        std::u16string description;
        std::string message;
    };
    // Stops, blanks and control characters are cut in any mix, but only from the end, so the stop
    // in "3.doc" and leading blanks stay. The code is written as eight hex digits, so 0x00040001
    // keeps its zeros.
    const Case cases[] = {
        {"trailing full stop", com::E_FAIL, u"The document is locked.", "The document is locked"},
        {"blank then full stop", com::E_FAIL, u"The document is locked .", "The document is locked"},
        {"line end", com::E_FAIL, u"The document is locked\r\n", "The document is locked"},
        {"mixed run of stops, blanks and controls", com::E_FAIL, u"Locked..\t. \r\n", "Locked"},
        {"inner full stops stay", com::E_FAIL, u"File 3.doc is locked", "File 3.doc is locked"},
        {"leading blanks stay", com::E_FAIL, u"  Locked", "  Locked"},
        {"non-ASCII text", com::E_FAIL, u"Документ занят.", "Документ занят"},
        {"nothing but stops: the system's text", com::E_NOINTERFACE, u" . ", "Interface not supported"},
        {"a code with a text", com::REGDB_E_CLASSNOTREG, u"", "Class not registered"},
        {"a code without a text", com::hresult(0x80040FFF), u"", "OLE error 80040fff"},
        {"a success code without a text", com::hresult(0x00040001), u"", "OLE error 00040001"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(failureMessage(row.code, row.description), row.message);
    }
}

} // namespace
