/*
 * Carries values between cells and automation variants, one at a time or a whole area at once.
 * Reading an area builds a packed array column by column; writing an array first tries to hand its
 * words to the sheet as they are and otherwise converts element by element. An object is replaced
 * by its default value before anything is written. Values that could be refused are checked or
 * converted before the first cell is touched, so a failure there leaves the area as it was.
 */
#include "servers/excel/value_conversion.h"

#include "platform/com/coercion.h"
#include "platform/com/dispatch_object.h"
#include "platform/typelib/excel_library.h"
#include "servers/excel/objects.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace excelserver {

namespace {

using typelib::excel::constants::errorValueBase;

// Does not return, so callers go on below it as if the area were within the limit.
[[noreturn]] void tooMany(const CellArea& area) {
    throw com::DispatchError(com::E_OUTOFMEMORY, "An area of " + std::to_string(area.cellCount()) +
                                                     " cells is too large to be handled value by value");
}

// The default value of an object that stands for a value (a range).
com::Variant defaultValue(const com::Variant& object) {
    // The variant may hold a plain IUnknown, so IDispatch is asked for; an object without it has
    // no default value to read.
    auto dispatch = com::ComPtr<com::IUnknown>(object.unknown()).query<com::IDispatch>();
    if (!dispatch)
        throw com::DispatchError(com::DISP_E_TYPEMISMATCH, "A cell cannot hold an object without a value");
    com::Variant result;
    com::ExcepInfo exception;
    // A property read of DISPID_VALUE without arguments, which is how automation names an object's
    // default member.
    com::HRESULT status = dispatch->Invoke(com::DISPID_VALUE, com::IID_NULL, 0, com::DISPATCH_PROPERTYGET, {},
                                           &result, &exception, nullptr);
    // With DISP_E_EXCEPTION the real reason is in the exception record, so its scode replaces the
    // status; any other failure is passed on as it is.
    if (com::failed(status))
        throw com::DispatchError(status == com::DISP_E_EXCEPTION ? exception.scode : status,
                                 exception.description.empty() ? "The object given has no value"
                                                               : com::utf8(exception.description));
    // An object whose default value is an object again is refused, which ends the recursion of
    // toCellValue and assignValues after one step. An array does get through here, and
    // assignValues can spread it over the cells.
    if (result.isObject())
        throw com::DispatchError(com::DISP_E_TYPEMISMATCH, "A cell cannot hold an object");
    return result;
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
        return com::Variant::fromError(com::hresult(automationErrorCode(value.error())));
    }
    // Reached only by a kind outside those listed; with no default label, a compiler can still
    // warn about an enumerator that was left out.
    return {};
}

CellValue toCellValue(const com::Variant& given) {
    // A variant may refer to another one; the type to switch on is that of the value at the end.
    const com::Variant& value = given.dereferenced();
    switch (value.type()) {
    case com::VarType::Empty:
    case com::VarType::Null:
        return {};
    case com::VarType::Bool:
        // Automation's true is -1, but whatever is not VARIANT_FALSE counts as true here.
        return CellValue::boolean(value.boolean() != com::VARIANT_FALSE);
    case com::VarType::BStr:
        return CellValue::text(value.sharedText());
    case com::VarType::Error: {
        auto code = static_cast<std::uint32_t>(value.error());
        // The low 16 bits above the base are the error's number: 0x800A07FA leaves 2042. Being in
        // that range is not enough, as cellErrorFromNumber must also know the number.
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
        // A cell has one kind of number, a double, so integers, currency and dates all become one.
        // A date turns into its count of days, with 1.5 for noon on the day numbered 1, and no
        // longer says that it was a date.
        com::changeType(value, com::VarType::R8, number);
        return CellValue::number(number.r8());
    }
    case com::VarType::Dispatch:
    case com::VarType::Unknown:
        // Goes round once more with the object's value, which cannot be an object itself.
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
        const auto held = reinterpret_cast<std::uintptr_t>(text.identity());
        // The low four bits are dropped because addresses that are multiples of 16 would otherwise
        // share just 16 of the 256 slots. Identity 0x1230 becomes 0x123, or 291, and lands in slot
        // 35.
        Slot& slot = slots_[(held >> 4) % slots_.size()];
        if (slot.held != held) {
            slot.held = held;
            // The size before the push is the position the text is about to take, so these two
            // lines must keep their order.
            slot.index = texts_.size();
            texts_.push_back(text);
        }
        return slot.index;
    }

private:
    struct Slot {
        std::uintptr_t held = UINTPTR_MAX; // no text's identity
        std::uint64_t index = 0;
    };
    // The list inside the PackedValues being filled, which therefore must not be moved while texts
    // are still being indexed.
    std::vector<com::SharedText>& texts_;
    std::array<Slot, 256> slots_{};
};

// The values of an area held packed: a kind and a word for each cell,
// column by column, copied from the columns' own; numbers alone need no
// kinds.
com::SafeArray packedValuesOf(const Worksheet& sheet, const CellArea& area) {
    const auto rows = static_cast<std::size_t>(area.rows());
    const auto columns = static_cast<std::size_t>(area.columns());
    com::PackedValues values;
    values.kinds.reserve(rows * columns);
    values.words.reserve(rows * columns);
    // Bound to values.texts for the whole loop, so a text shown in several columns can be stored
    // once; values is moved away only after the last column.
    TextIndex texts(values.texts);
    auto indexOf = [&](const com::SharedText& text) { return texts.indexOf(text); };
    // Appending whole columns in turn gives the order the array needs, first index fastest: for 3
    // rows, the second column starts at word 3.
    for (std::size_t column = 0; column < columns; ++column)
        sheet.columnValues(area.firstColumn + static_cast<int>(column))
            .appendPacked(area.firstRow, rows, values.kinds, values.words, indexOf);
    if (std::all_of(values.kinds.begin(), values.kinds.end(),
                    [](std::uint8_t kind) { return kind == packedNumber; }))
        values.kinds.clear();
    // Each pair is a lower bound and a count: 3 rows by 2 columns gives {1, 3} and {1, 2}.
    return com::SafeArray::ofPackedValues(
        {{1, static_cast<std::uint32_t>(area.rows())}, {1, static_cast<std::uint32_t>(area.columns())}},
        std::move(values));
}

} // namespace

com::Variant valuesOf(const Worksheet& sheet, const CellArea& area) {
    if (area.isSingleCell())
        return toVariant(sheet.value(area.first()));
    // The limit is 4194304 cells, as many as 64 columns of 65536 rows, and exactly that many still
    // pass.
    if (area.cellCount() > maximumCellsAtOnce)
        tooMany(area);
    return com::Variant(packedValuesOf(sheet, area));
}

namespace {

// Whether a packed value's kind and word are ones a cell can hold.
bool fitsACell(std::uint8_t kind, std::uint64_t word) {
    switch (kind) {
    case com::packedEmpty:
    case com::packedR8:
    case com::packedBStr:
    case com::packedBool:
        return true;
    case com::packedError: {
        const auto code = static_cast<std::uint32_t>(word);
        // The same test as for an error in toCellValue; the two must agree, since a value passed
        // here is written without going through toCellValue.
        return code >= errorValueBase && code < errorValueBase + 0x10000 &&
               cellErrorFromNumber(static_cast<int>(code - errorValueBase)).has_value();
    }
    default:
        return false;
    }
}

// Puts a two-dimensional array held packed, or of doubles, that covers the
// area into its cells a column's block at a time, straight from the array:
// each column of the area is a stretch of the array's words (first index
// fastest). False for any other array, left to be put element by element.
bool assignPacked(Worksheet& sheet, const CellArea& area, const com::SafeArray& array) {
    const com::PackedValues* packed = array.packedValues();
    const bool doubles = array.elementType() == com::VarType::R8;
    // The array may be larger than the area, and what lies beyond is left out. A smaller one is
    // refused, because its missing cells need #N/A, which the element by element way supplies.
    if ((!packed && !doubles) || array.dimensions() != 2 ||
        array.bounds()[0].count < static_cast<std::uint32_t>(area.rows()) ||
        array.bounds()[1].count < static_cast<std::uint32_t>(area.columns()))
        return false;
    // The step from column to column is the array's row count, not the area's. With an array of 3
    // rows and an area of 2, the second column is words 3 and 4, and word 2 is skipped.
    const std::size_t rows = array.bounds()[0].count;
    const std::size_t count = static_cast<std::size_t>(area.rows());
    // Null means that each word is a double; a cell can take those as they are, so the check below
    // is skipped.
    const std::uint8_t* kinds = packed && !packed->kinds.empty() ? packed->kinds.data() : nullptr;
    const std::uint64_t* words =
        packed ? packed->words.data() : reinterpret_cast<const std::uint64_t*>(array.doubles().data());
    static_assert(sizeof(double) == sizeof(std::uint64_t));
    // Gives the reference below something to bind to when the array is plain doubles, which have
    // no texts.
    static const std::vector<com::SharedText> noTexts;
    const std::vector<com::SharedText>& texts = packed ? packed->texts : noTexts;
    // Every value is checked first: a bad one leaves the cells unchanged.
    if (kinds) {
        for (int column = 0; column < area.columns(); ++column) {
            const std::size_t from = static_cast<std::size_t>(column) * rows;
            for (std::size_t i = from; i < from + count; ++i) {
                if (!fitsACell(kinds[i], words[i])) {
                    toCellValue(packed->valueAt(i)); // throws the failure of that value
                    // Reached when toCellValue accepts the value after all. No cell has been
                    // written yet, so the caller can still convert element by element.
                    return false;
                }
            }
        }
    }
    // The sheet passes its own column numbers, so the area's first column is taken off to find the
    // stretch in the array.
    sheet.setValues(area, [&](int column, ColumnValues& values) {
        const std::size_t from = static_cast<std::size_t>(column - area.firstColumn) * rows;
        values.setPacked(area.firstRow, count, kinds ? kinds + from : nullptr, words + from, texts);
    });
    return true;
}

} // namespace

void assignValues(Worksheet& sheet, const CellArea& area, const com::Variant& given) {
    const com::Variant& value = given.dereferenced();
    if (value.isObject()) {
        assignValues(sheet, area, defaultValue(value));
        return;
    }
    // Stands before the size check, so an area of any size can be cleared, a whole sheet included.
    if (value.isEmpty() || value.isNull()) {
        sheet.clearContents(area);
        return;
    }
    if (area.cellCount() > maximumCellsAtOnce)
        tooMany(area);
    if (!value.holdsArray()) {
        // Converted once, ahead of the loops: a value that cannot be held fails before any cell
        // has changed.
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
    if (assignPacked(sheet, area, array))
        return;
    // Convert everything first: a bad element leaves the cells unchanged.
    std::vector<CellValue> cells;
    cells.reserve(static_cast<std::size_t>(area.cellCount()));
    for (int row = area.firstRow; row <= area.lastRow; ++row) {
        for (int column = area.firstColumn; column <= area.lastColumn; ++column) {
            // Positions are taken relative to the area and then moved to the array's own lower
            // bounds. For one dimension, dimensions() - 1 is 0 and down goes unused, so each row
            // gets the same values: three elements from bound 0 put into four columns use indices
            // 0 to 2, and index 3 has no offset and gives #N/A.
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
    // Runs through rows and columns in the same order as the loops that filled cells; the two must
    // stay alike, as cells carries no positions.
    auto next = cells.begin();
    for (int row = area.firstRow; row <= area.lastRow; ++row)
        for (int column = area.firstColumn; column <= area.lastColumn; ++column)
            sheet.setValue({row, column}, std::move(*next++));
}

} // namespace excelserver
