/*
 * Decides which values can be sent. refusalOf() judges one value without looking at its elements,
 * while checkTravels() walks nested arrays and stops at the first refusal. The total of elements
 * is left to the encoder.
 */
#include "platform/com/value_format.h"

namespace com::wire {

namespace {

HRESULT checkValue(const Variant& value, std::size_t depth) {
    if (travelsAsScalar(value.type()))
        return S_OK;
    if (refusalOf(value, depth) != Refusal::None)
        return DISP_E_BADVARTYPE;
    // Numbers held packed or as doubles are all scalars.
    const SafeArray& array = value.array();
    if (value.isArrayOfDoubles() || array.packedValues())
        return S_OK;
    for (const auto& element : array.elements())
        if (HRESULT hr = checkValue(element, depth + 1); failed(hr))
            return hr;
    return S_OK;
}

} // namespace

Refusal refusalOf(const Variant& value, std::size_t depth) {
    if (travelsAsScalar(value.type()))
        return Refusal::None;
    if (!value.holdsArray())
        return Refusal::Kind;
    // The outermost array has depth 0, so exactly MAX_NESTING arrays may lie one inside another.
    if (depth >= MAX_NESTING)
        return Refusal::Nesting;
    if (value.array().dimensions() > MAX_DIMENSIONS)
        return Refusal::Dimensions;
    return Refusal::None;
}

HRESULT checkTravels(const Variant& value) {
    return checkValue(value, 0);
}

} // namespace com::wire
