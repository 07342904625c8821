/*
 * Turns a result variant into the text the tool prints. resultText follows a reference to the
 * value it holds, gives arrays to arrayText and the rest to cellText, which arrayText also uses
 * for its elements. A lone value and a table cell therefore read alike, except that an empty
 * result prints nothing while an empty cell still keeps its place between tabs.
 */
#include "tools/result_text.h"

#include "automation/error.h"
#include "automation/value_text.h"

namespace tools {

namespace {

std::string cellText(const com::Variant& value, char decimalSeparator) {
    const com::Variant& held = value.dereferenced();
    if (held.isObject())
        return "(object)";
    // The mask keeps the low word of the error code: 0x800A07FA prints as "Error 2042".
    if (held.type() == com::VarType::Error)
        return "Error " + std::to_string(static_cast<std::uint32_t>(held.error()) & 0xFFFF);
    if (held.isNull())
        return "Null";
    if (held.holdsArray())
        return "(array)";
    return automation::toText(held, decimalSeparator);
}

std::string arrayText(const com::SafeArray& array, char decimalSeparator) {
    std::string out;
    // One dimension makes a single line, which is a bare "\n" when the array has no elements.
    if (array.dimensions() == 1) {
        for (std::size_t i = 0; i < array.count(); ++i)
            out += (i ? "\t" : "") + cellText(array.valueAt(i), decimalSeparator);
        return out + "\n";
    }
    if (array.dimensions() != 2)
        throw automation::Error("An array of " + std::to_string(array.dimensions()) +
                                    " dimensions has no printed form",
                                com::DISP_E_TYPEMISMATCH);
    // Both bounds are inclusive and need not start at 0, so the tab test compares with the lower
    // bound: columns 1 to 3 give two tabs.
    for (std::int32_t row = array.lowerBound(0); row <= array.upperBound(0); ++row) {
        for (std::int32_t column = array.lowerBound(1); column <= array.upperBound(1); ++column)
            out += (column > array.lowerBound(1) ? "\t" : "") +
                   cellText(array.valueAt(*array.offsetOf({{row, column}})), decimalSeparator);
        out += "\n";
    }
    return out;
}

} // namespace

std::string resultText(const com::Variant& result, char decimalSeparator) {
    const com::Variant& held = result.dereferenced();
    if (held.isEmpty())
        return {};
    if (held.holdsArray())
        return arrayText(held.array(), decimalSeparator);
    return cellText(held, decimalSeparator) + "\n";
}

} // namespace tools
