/*
 * Translates a cell error between its enumerator, the byte a workbook file stores, the number
 * automation uses and the text shown. One table holds all four forms: a lookup from an enumerator
 * indexes it directly, while a lookup from a file code or a number scans it and gives nullopt when
 * no row matches. The same code compares two cell values and turns a value into display text.
 */
#include "servers/excel/cell_value.h"

#include "platform/com/number_text.h"
#include "platform/com/text.h"
#include "platform/typelib/excel_library.h"

#include <array>

namespace excelserver {

namespace {
struct ErrorEntry {
    CellError error;
    std::uint8_t fileCode;
    int number;
    std::u16string_view text;
};
// The rows must stand in the order of CellError's enumerators, because entryOf uses the
// enumerator's value as the index: NotAvailable is 6 and finds the seventh row.
constexpr std::array<ErrorEntry, 7> errorTable = {{
    {CellError::Null, 0x00, 2000, u"#NULL!"},
    {CellError::DivisionByZero, 0x07, 2007, u"#DIV/0!"},
    {CellError::Value, 0x0F, 2015, u"#VALUE!"},
    {CellError::Reference, 0x17, 2023, u"#REF!"},
    {CellError::Name, 0x1D, 2029, u"#NAME?"},
    {CellError::Number, 0x24, 2036, u"#NUM!"},
    {CellError::NotAvailable, 0x2A, 2042, u"#N/A"},
}};

const ErrorEntry& entryOf(CellError error) {
    return errorTable[static_cast<std::size_t>(error)];
}
} // namespace

bool operator==(const CellValue& left, const CellValue& right) {
    // Without this test an empty cell would match the number 0, since both hold the word 0.
    if (left.kind_ != right.kind_)
        return false;
    switch (left.kind_) {
    case CellValue::Kind::Empty:
        return true;
    case CellValue::Kind::Number:
        // Compared as doubles, not as words: 0.0 equals -0.0 although their bits differ, and a NaN
        // does not equal itself.
        return left.number() == right.number();
    case CellValue::Kind::Text:
        return left.text_ == right.text_;
    case CellValue::Kind::Boolean:
        return left.word_ == right.word_;
    case CellValue::Kind::Error:
        return left.word_ == right.word_;
    }
    return false;
}

std::optional<CellError> cellErrorFromFileCode(std::uint8_t code) {
    for (const auto& entry : errorTable)
        if (entry.fileCode == code)
            return entry.error;
    return std::nullopt;
}

int errorNumber(CellError error) {
    return entryOf(error).number;
}

std::uint32_t automationErrorCode(CellError error) {
    // For #N/A the number 2042 is 0x7FA, which gives 0x800A07FA.
    return typelib::excel::constants::errorValueBase + static_cast<unsigned>(errorNumber(error));
}

std::optional<CellError> cellErrorFromNumber(int number) {
    for (const auto& entry : errorTable)
        if (entry.number == number)
            return entry.error;
    return std::nullopt;
}

std::u16string_view errorText(CellError error) {
    return entryOf(error).text;
}

std::u16string displayText(const CellValue& value) {
    switch (value.kind()) {
    case CellValue::Kind::Empty:
        return {};
    case CellValue::Kind::Number:
        return com::utf16(com::formatGeneral(value.number(), 15, '.'));
    case CellValue::Kind::Text:
        return value.text();
    case CellValue::Kind::Boolean:
        return value.boolean() ? u"TRUE" : u"FALSE";
    case CellValue::Kind::Error:
        return std::u16string(errorText(value.error()));
    }
    return {};
}

} // namespace excelserver
