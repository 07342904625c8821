#pragma once

#include <string>

// The workbooks made by fixtures/make_fixtures.py and the sample workbook.
inline std::string fixture(const std::string& name) {
    return std::string(QUENLOW_EXCEL_FIXTURES) + "/" + name;
}
inline std::string sample(const std::string& name) {
    return std::string(QUENLOW_SAMPLES) + "/" + name;
}
