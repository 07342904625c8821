/*
 * Checks the conversion between UTF-8 and UTF-16 in both directions, including malformed input,
 * and the comparison of names that ignores case for either encoding of the second name.
 */
#include "platform/com/text.h"

#include <gtest/gtest.h>

namespace {

TEST(Text, RoundTripsEveryPlane) {
    const std::string texts[] = {"", "plain", "Текст:", "\r\nNew string...", "€ and 𝄞 and 😀"};
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(com::utf8(com::utf16(text)), text);
    }
    // A character above U+FFFF takes two units: 0x1D11E - 0x10000 = 0xD11E, whose upper ten bits
    // give 0xD834 and lower ten 0xDD1E.
    EXPECT_EQ(com::utf16("𝄞"), std::u16string(u"\xD834\xDD1E"));
}

TEST(Text, MalformedInputBecomesReplacementCharacters) {
    struct Case {
        const char* label;
        std::string utf8;
        std::u16string utf16;
    };
    // In these rows a rejected byte yields one replacement character, so the three bytes of an
    // encoded surrogate become three, not one.
    const Case cases[] = {
        {"stray continuation byte", "a\x80z", u"a\uFFFDz"},
        {"truncated sequence at the end", "a\xD0", u"a\uFFFD"},
        {"overlong encoding", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(com::utf16(row.utf8), row.utf16);
    }
    EXPECT_EQ(com::utf8(u"a\xD800z"), "a\xEF\xBF\xBDz") << "a lone surrogate";
}

TEST(Text, NamesCompareWithoutRegardToCase) {
    EXPECT_TRUE(com::equalsIgnoringCase(u"WorkSheets", std::string_view("worksheets")));
    EXPECT_TRUE(com::equalsIgnoringCase(u"VISIBLE", u"Visible"));
    EXPECT_FALSE(com::equalsIgnoringCase(u"Visible", std::string_view("Visibl")));
    EXPECT_FALSE(com::equalsIgnoringCase(u"Range", u"Rangf"));
}

} // namespace
