#include "platform/com/number_text.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(NumberText, GeneralFormEdges) {
    struct Case {
        double value;
        int precision;
        std::string text;
    };
    const Case cases[] = {
        {999999999999999.9, 15, "1E15"}, // rounding carries into a sixteenth digit
        {999999999999999.0, 15, "999999999999999"},
        {0.99999999999999999, 15, "1"},
        {0.0000099999999999999999, 15, "0.00001"}, // rounds up to the fixed range
        {-0.00001, 15, "-0.00001"},
        {100.0, 15, "100"},
        {1.5e300, 15, "1.5E300"},
        {5e-324, 15, "4.94065645841247E-324"},
        {0.1f, 7, "0.1"},
        {1234567.0, 7, "1234567"},
        {12345678.0, 7, "1.234568E7"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(com::formatGeneral(row.value, row.precision, '.'), row.text);
    }
    EXPECT_EQ(com::formatGeneral(-1234.5, 15, ','), "-1234,5");
    EXPECT_EQ(com::formatGeneral(-0.0, 15, '.'), "0");
}

TEST(NumberText, NotNumbers) {
    EXPECT_EQ(com::formatGeneral(std::numeric_limits<double>::quiet_NaN(), 15, '.'), "NAN");
    EXPECT_EQ(com::formatGeneral(INFINITY, 15, '.'), "INF");
    EXPECT_EQ(com::formatGeneral(-INFINITY, 15, '.'), "-INF");
}

} // namespace
