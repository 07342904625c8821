#pragma once

#include "platform/com/shared_text.h"

#include <bit>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>

namespace excelserver {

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
// The code of the error value automation gives for it: 0x800A0000 + its number.
std::uint32_t automationErrorCode(CellError error);
// "#NULL!", "#DIV/0!", ...
std::u16string_view errorText(CellError error);

// What one cell holds: nothing, a number (dates and currency are plain
// numbers here), a text, a logical value or an error value, in sixteen
// bytes. A text is shared with the values it came from and goes to; every
// other kind is held as one word, which a sheet's columns keep as it is.
class CellValue {
public:
    enum class Kind : std::uint8_t { Empty, Number, Text, Boolean, Error };

    CellValue() noexcept : word_(0) {}
    static CellValue number(double value) {
        return CellValue(Kind::Number, std::bit_cast<std::uint64_t>(value));
    }
    static CellValue text(com::SharedText value) {
        CellValue cell(Kind::Text);
        new (&cell.text_) com::SharedText(std::move(value));
        return cell;
    }
    static CellValue text(std::u16string value) { return text(com::SharedText(std::move(value))); }
    static CellValue boolean(bool value) { return CellValue(Kind::Boolean, value ? 1 : 0); }
    static CellValue error(CellError value) {
        return CellValue(Kind::Error, static_cast<std::uint8_t>(value));
    }

    CellValue(const CellValue& other) : kind_(other.kind_), word_(0) {
        if (kind_ == Kind::Text)
            new (&text_) com::SharedText(other.text_);
        else
            word_ = other.word_;
    }
    CellValue(CellValue&& other) noexcept : kind_(other.kind_), word_(0) {
        if (kind_ == Kind::Text)
            new (&text_) com::SharedText(std::move(other.text_));
        else
            word_ = other.word_;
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
    double number() const { return kind_ == Kind::Number ? std::bit_cast<double>(word_) : 0.0; }
    const std::u16string& text() const { return sharedText().text(); }
    const com::SharedText& sharedText() const {
        static const com::SharedText none;
        return kind_ == Kind::Text ? text_ : none;
    }
    bool boolean() const { return kind_ == Kind::Boolean && word_ != 0; }
    CellError error() const { return kind_ == Kind::Error ? static_cast<CellError>(word_) : CellError::Null; }
    // The word that holds a value that is not a text: a number's bits, 1 or
    // 0 for a logical value, the error's place in CellError, 0 when empty
    // (and for a text).
    std::uint64_t word() const { return kind_ == Kind::Text ? 0 : word_; }

    friend bool operator==(const CellValue& left, const CellValue& right);

private:
    explicit CellValue(Kind kind) noexcept : kind_(kind), word_(0) {}
    CellValue(Kind kind, std::uint64_t word) noexcept : kind_(kind), word_(word) {}

    Kind kind_ = Kind::Empty;
    union {
        std::uint64_t word_;
        com::SharedText text_;
    };
};
static_assert(sizeof(com::SharedText) == sizeof(std::uint64_t));
static_assert(sizeof(CellValue) == 16);

// The text the grid shows for a value: numbers in the general form,
// "TRUE"/"FALSE", "#N/A" and the like, nothing for an empty cell.
std::u16string displayText(const CellValue& value);

} // namespace excelserver
