#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace excel {

// The error values a cell can hold.
enum class CellError : std::uint8_t {
    Null,
    DivisionByZero,
    Value,
    Reference,
    Name,
    Number,
    NotAvailable,
};

// The code a workbook file writes for an error; nullopt for a code this
// program does not know.
std::optional<CellError> cellErrorFromFileCode(std::uint8_t code);
// The number automation gives the error (2000 for #NULL! ... 2042 for #N/A).
int errorNumber(CellError error);
std::optional<CellError> cellErrorFromNumber(int number);
// "#NULL!", "#DIV/0!", ...
std::u16string_view errorText(CellError error);

// What one cell holds: nothing, a number (dates and currency are plain
// numbers here), a text, a logical value or an error value.
class CellValue {
public:
    enum class Kind : std::uint8_t { Empty, Number, Text, Boolean, Error };

    CellValue() = default;
    static CellValue number(double value) { return CellValue(Storage(std::in_place_index<1>, value)); }
    static CellValue text(std::u16string value) {
        return CellValue(Storage(std::in_place_index<2>, std::move(value)));
    }
    static CellValue boolean(bool value) { return CellValue(Storage(std::in_place_index<3>, value)); }
    static CellValue error(CellError value) { return CellValue(Storage(std::in_place_index<4>, value)); }

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    bool isEmpty() const { return value_.index() == 0; }
    // The value of the kind held; asking for another kind is a programming error.
    double number() const { return std::get<1>(value_); }
    const std::u16string& text() const { return std::get<2>(value_); }
    bool boolean() const { return std::get<3>(value_); }
    CellError error() const { return std::get<4>(value_); }

    friend bool operator==(const CellValue&, const CellValue&) = default;

private:
    using Storage = std::variant<std::monostate, double, std::u16string, bool, CellError>;
    explicit CellValue(Storage value) : value_(std::move(value)) {}

    Storage value_;
};

// The text the grid shows for a value: numbers in the general form,
// "TRUE"/"FALSE", "#N/A" and the like, nothing for an empty cell.
std::u16string displayText(const CellValue& value);

} // namespace excel
