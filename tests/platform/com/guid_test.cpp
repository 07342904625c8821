#include "platform/com/guid.h"

#include <gtest/gtest.h>
#include <unordered_set>

namespace {

TEST(Guid, ParsesAndFormatsTheBracedForm) {
    constexpr com::Guid application = com::guid("{000208D5-0000-0000-C000-000000000046}");
    EXPECT_EQ(application.data1, 0x000208D5u);
    EXPECT_EQ(application.data4[0], 0xC0);
    EXPECT_EQ(application.data4[7], 0x46);
    EXPECT_EQ(com::formatGuid(application), "{000208D5-0000-0000-C000-000000000046}");

    auto lower = com::parseGuid("{b196b286-bab4-101a-b69c-00aa00341d07}");
    ASSERT_TRUE(lower);
    EXPECT_EQ(com::formatGuid(*lower), "{B196B286-BAB4-101A-B69C-00AA00341D07}");
    EXPECT_EQ(com::parseGuid(com::formatGuid(*lower)), lower);
}

TEST(Guid, InvalidTextIsNoGuid) {
    const char* invalid[] = {
        "",
        "{}",
        "000208D5-0000-0000-C000-000000000046",    // no braces
        "{000208D5-0000-0000-C000-000000000046",   // no closing brace
        "{000208D5-0000-0000-C000-0000000000461}", // one digit too many
        "{000208D5-0000-0000-C000-00000000004}",   // one digit too few
        "{000208D5-0000-0000-C000-00000000004G}",  // not a hex digit
        "{000208D50-000-0000-C000-000000000046}",  // dash misplaced
        "{000208D5-0000-0000-C000+000000000046}",  // not a dash
        "{00000000-0000-0000-0000-000000000000 }",
    };
    for (const char* text : invalid) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(com::parseGuid(text));
    }
    // The null identifier is valid text, distinct from a failed parse.
    auto null = com::parseGuid("{00000000-0000-0000-0000-000000000000}");
    ASSERT_TRUE(null);
    EXPECT_TRUE(null->isNull());
}

TEST(Guid, HashSeparatesIdentifiers) {
    std::unordered_set<com::Guid, com::GuidHash> set{com::guid("{00024500-0000-0000-C000-000000000046}"),
                                                     com::guid("{00024500-0000-0000-C000-000000000047}"),
                                                     com::guid("{00024501-0000-0000-C000-000000000046}")};
    EXPECT_EQ(set.size(), 3u);
    EXPECT_TRUE(set.contains(com::guid("{00024500-0000-0000-C000-000000000046}")));
}

} // namespace
