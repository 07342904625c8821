#include "servers/excel/value_conversion.h"

#include "platform/com/dispatch_object.h"
#include "platform/typelib/excel_library.h"
#include "servers/excel/objects.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace excel {

namespace {

using typelib::excel::constants::errorValueBase;

[[noreturn]] void tooMany(const CellArea& area) {
    throw com::DispatchError(com::E_OUTOFMEMORY, "An area of " + std::to_string(area.cellCount()) +
                                                     " cells is too large to be handled value by value");
}

// The default value of an object that stands for a value (a range).
com::Variant defaultValue(const com::Variant& object) {
    auto dispatch = com::ComPtr<com::IUnknown>(object.unknown()).query<com::IDispatch>();
    if (!dispatch)
        throw com::DispatchError(com::DISP_E_TYPEMISMATCH, "A cell cannot hold an object without a value");
    com::Variant result;
    com::ExcepInfo exception;
    com::HRESULT status = dispatch->Invoke(com::DISPID_VALUE, com::IID_NULL, 0, com::DISPATCH_PROPERTYGET, {},
                                           &result, &exception, nullptr);
    if (com::failed(status))
        throw com::DispatchError(status == com::DISP_E_EXCEPTION ? exception.scode : status,
                                 exception.description.empty() ? "The object given has no value"
                                                               : com::utf8(exception.description));
    if (result.isObject())
        throw com::DispatchError(com::DISP_E_TYPEMISMATCH, "A cell cannot hold an object");
    return result;
}

// The code of the error value automation gives for a cell's error.
std::uint32_t errorCode(CellError error) {
    return errorValueBase + static_cast<unsigned>(errorNumber(error));
}

} // namespace

com::Variant toVariant(const CellValue& value) {
    switch (value.kind()) {
    case CellValue::Kind::Empty:
        return {};
    case CellValue::Kind::Number:
        return com::Variant(value.number());
    case CellValue::Kind::Text:
        return com::Variant(value.sharedText());
    case CellValue::Kind::Boolean:
        return com::Variant(value.boolean());
    case CellValue::Kind::Error:
        return com::Variant::fromError(com::hresult(errorCode(value.error())));
    }
    return {};
}

CellValue toCellValue(const com::Variant& given) {
    const com::Variant& value = given.dereferenced();
    switch (value.type()) {
    case com::VarType::Empty:
    case com::VarType::Null:
        return {};
    case com::VarType::Bool:
        return CellValue::boolean(value.boolean() != com::VARIANT_FALSE);
    case com::VarType::BStr:
        return CellValue::text(value.sharedText());
    case com::VarType::Error: {
        auto code = static_cast<std::uint32_t>(value.error());
        if (code >= errorValueBase && code < errorValueBase + 0x10000)
            if (auto error = cellErrorFromNumber(static_cast<int>(code - errorValueBase)))
                return CellValue::error(*error);
        throw com::DispatchError(com::DISP_E_TYPEMISMATCH, "A cell cannot hold the error value " +
                                                               std::to_string(code - errorValueBase));
    }
    case com::VarType::I2:
    case com::VarType::I4:
    case com::VarType::R4:
    case com::VarType::R8:
    case com::VarType::Currency:
    case com::VarType::Date: {
        com::Variant number;
        com::changeType(value, com::VarType::R8, number);
        return CellValue::number(number.r8());
    }
    case com::VarType::Dispatch:
    case com::VarType::Unknown:
        return toCellValue(defaultValue(value));
    default:
        throw com::DispatchError(com::DISP_E_TYPEMISMATCH,
                                 std::string("A cell cannot hold a value of type ") +
                                     com::typeName(value.type()));
    }
}

namespace {

// The index of each text in the texts of packed values, each text added
// once: cells that show one text share it, so they are told apart by where
// it is held. A small direct-mapped table; a text that loses its slot is
// added again, which costs room, not correctness.
class TextIndex {
public:
    explicit TextIndex(std::vector<com::SharedText>& texts) : texts_(texts) {}
    std::uint64_t indexOf(const com::SharedText& text) {
        const std::u16string* held = &text.text();
        Slot& slot = slots_[(reinterpret_cast<std::uintptr_t>(held) >> 4) % slots_.size()];
        if (slot.held != held) {
            slot.held = held;
            slot.index = texts_.size();
            texts_.push_back(text);
        }
        return slot.index;
    }

private:
    struct Slot {
        const std::u16string* held = nullptr;
        std::uint64_t index = 0;
    };
    std::vector<com::SharedText>& texts_;
    std::array<Slot, 256> slots_{};
};

constexpr auto packedKind(com::VarType type) {
    return static_cast<std::uint8_t>(type);
}

// The values of an area held packed: a kind and a word for each cell,
// column by column, without a value made for each. The cells are read row
// by row; the rows a few at a time write the same few lines of the arrays.
com::SafeArray packedValuesOf(const Worksheet& sheet, const CellArea& area) {
    const auto rows = static_cast<std::size_t>(area.rows());
    const auto columns = static_cast<std::size_t>(area.columns());
    com::PackedValues values;
    values.words.resize(rows * columns);
    auto cellsOf = [&](std::size_t down) {
        return sheet.rowCells(area.firstRow + static_cast<int>(down), area.firstColumn, area.lastColumn);
    };
    // While every row is full of numbers, no kinds are needed.
    std::size_t down = 0;
    for (bool numbers = true; numbers && down < rows; down += numbers ? 1 : 0) {
        const std::span<const Cell> cells = cellsOf(down);
        numbers = cells.size() == columns;
        std::uint64_t* word = values.words.data() + down;
        for (std::size_t i = 0; numbers && i < cells.size(); ++i, word += rows) {
            numbers = cells[i].value.kind() == CellValue::Kind::Number;
            *word = std::bit_cast<std::uint64_t>(cells[i].value.number());
        }
    }
    if (down < rows) {
        values.kinds.resize(rows * columns, packedKind(com::VarType::Empty));
        for (std::size_t column = 0; column < columns; ++column)
            std::memset(values.kinds.data() + column * rows, packedKind(com::VarType::R8), down);
        TextIndex texts(values.texts);
        for (; down < rows; ++down) {
            for (const Cell& cell : cellsOf(down)) {
                const std::size_t at = down + static_cast<std::size_t>(cell.column - area.firstColumn) * rows;
                std::uint8_t& kind = values.kinds[at];
                std::uint64_t& word = values.words[at];
                switch (cell.value.kind()) {
                case CellValue::Kind::Empty:
                    break;
                case CellValue::Kind::Number:
                    kind = packedKind(com::VarType::R8);
                    word = std::bit_cast<std::uint64_t>(cell.value.number());
                    break;
                case CellValue::Kind::Text:
                    kind = packedKind(com::VarType::BStr);
                    word = texts.indexOf(cell.value.sharedText());
                    break;
                case CellValue::Kind::Boolean:
                    kind = packedKind(com::VarType::Bool);
                    word = cell.value.boolean() ? 1 : 0;
                    break;
                case CellValue::Kind::Error:
                    kind = packedKind(com::VarType::Error);
                    word = errorCode(cell.value.error());
                    break;
                }
            }
        }
    }
    return com::SafeArray::ofPackedValues(
        {{1, static_cast<std::uint32_t>(area.rows())}, {1, static_cast<std::uint32_t>(area.columns())}},
        std::move(values));
}

} // namespace

com::Variant valuesOf(const Worksheet& sheet, const CellArea& area) {
    if (area.isSingleCell())
        return toVariant(sheet.value(area.first()));
    if (area.cellCount() > maximumCellsAtOnce)
        tooMany(area);
    return com::Variant(packedValuesOf(sheet, area));
}

void assignValues(Worksheet& sheet, const CellArea& area, const com::Variant& given) {
    const com::Variant& value = given.dereferenced();
    if (value.isObject()) {
        assignValues(sheet, area, defaultValue(value));
        return;
    }
    if (value.isEmpty() || value.isNull()) {
        sheet.clearContents(area);
        return;
    }
    if (area.cellCount() > maximumCellsAtOnce)
        tooMany(area);
    if (!value.holdsArray()) {
        CellValue cell = toCellValue(value);
        for (int row = area.firstRow; row <= area.lastRow; ++row)
            for (int column = area.firstColumn; column <= area.lastColumn; ++column)
                sheet.setValue({row, column}, cell);
        return;
    }
    const com::SafeArray& array = value.array();
    if (array.dimensions() != 1 && array.dimensions() != 2)
        throw com::DispatchError(com::DISP_E_TYPEMISMATCH,
                                 "Only an array of one or two dimensions fits cells");
    // Convert everything first: a bad element leaves the cells unchanged.
    std::vector<CellValue> cells;
    cells.reserve(static_cast<std::size_t>(area.cellCount()));
    for (int row = area.firstRow; row <= area.lastRow; ++row) {
        for (int column = area.firstColumn; column <= area.lastColumn; ++column) {
            std::int32_t across = array.lowerBound(array.dimensions() - 1) + (column - area.firstColumn);
            std::int32_t down = array.lowerBound(0) + (row - area.firstRow);
            const std::int32_t oneIndex[] = {across};
            const std::int32_t twoIndices[] = {down, across};
            const std::optional<std::size_t> offset =
                array.dimensions() == 1 ? array.offsetOf(oneIndex) : array.offsetOf(twoIndices);
            if (!offset) {
                cells.push_back(CellValue::error(CellError::NotAvailable));
                continue;
            }
            const com::Variant element = array.valueAt(*offset);
            if (element.dereferenced().holdsArray())
                throw com::DispatchError(com::DISP_E_TYPEMISMATCH, "A cell cannot hold an array");
            cells.push_back(toCellValue(element));
        }
    }
    auto next = cells.begin();
    for (int row = area.firstRow; row <= area.lastRow; ++row)
        for (int column = area.firstColumn; column <= area.lastColumn; ++column)
            sheet.setValue({row, column}, std::move(*next++));
}

} // namespace excel
