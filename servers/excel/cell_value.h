#pragma once

#include "platform/com/shared_text.h"

#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>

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
// numbers here), a text, a logical value or an error value. Sixteen bytes:
// sheets hold a hundred thousand of them and read them in bulk. A text is
// shared with the values it came from and goes to.
class CellValue {
public:
    enum class Kind : std::uint8_t { Empty, Number, Text, Boolean, Error };

    CellValue() noexcept : number_(0) {}
    static CellValue number(double value) {
        CellValue cell(Kind::Number);
        cell.number_ = value;
        return cell;
    }
    static CellValue text(com::SharedText value) {
        CellValue cell(Kind::Text);
        new (&cell.text_) com::SharedText(std::move(value));
        return cell;
    }
    static CellValue text(std::u16string value) { return text(com::SharedText(std::move(value))); }
    static CellValue boolean(bool value) {
        CellValue cell(Kind::Boolean);
        cell.boolean_ = value;
        return cell;
    }
    static CellValue error(CellError value) {
        CellValue cell(Kind::Error);
        cell.error_ = value;
        return cell;
    }

    CellValue(const CellValue& other) : kind_(other.kind_), number_(other.number_) {
        if (kind_ == Kind::Text)
            new (&text_) com::SharedText(other.text_);
    }
    CellValue(CellValue&& other) noexcept : kind_(other.kind_), number_(other.number_) {
        if (kind_ == Kind::Text)
            new (&text_) com::SharedText(std::move(other.text_));
    }
    CellValue& operator=(const CellValue& other) { return *this = CellValue(other); }
    CellValue& operator=(CellValue&& other) noexcept {
        if (this != &other) {
            this->~CellValue();
            new (this) CellValue(std::move(other));
        }
        return *this;
    }
    ~CellValue() {
        if (kind_ == Kind::Text)
            text_.~SharedText();
    }

    Kind kind() const { return kind_; }
    bool isEmpty() const { return kind_ == Kind::Empty; }
    // The value of the kind held; asking for another kind is a programming
    // error and gives the kind's zero value.
    double number() const { return kind_ == Kind::Number ? number_ : 0.0; }
    const std::u16string& text() const { return sharedText().text(); }
    const com::SharedText& sharedText() const {
        static const com::SharedText none;
        return kind_ == Kind::Text ? text_ : none;
    }
    bool boolean() const { return kind_ == Kind::Boolean && boolean_; }
    CellError error() const { return kind_ == Kind::Error ? error_ : CellError::Null; }

    friend bool operator==(const CellValue& left, const CellValue& right);

private:
    explicit CellValue(Kind kind) noexcept : kind_(kind), number_(0) {}

    Kind kind_ = Kind::Empty;
    union {
        double number_;
        com::SharedText text_;
        bool boolean_;
        CellError error_;
    };
};
static_assert(sizeof(CellValue) == 16);

// The text the grid shows for a value: numbers in the general form,
// "TRUE"/"FALSE", "#N/A" and the like, nothing for an empty cell.
std::u16string displayText(const CellValue& value);

} // namespace excel
