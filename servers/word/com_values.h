/*
 * Converts between Qt or C++ values and the variants and strings that automation calls carry.
 */
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

#include <QString>

namespace wordserver {

// The cast to IDispatch compiles only for types related to it, so other objects are refused at
// build time.
template <class T> com::Variant objectValue(const com::ComPtr<T>& object) {
    return com::Variant(com::ComPtr<com::IDispatch>(static_cast<com::IDispatch*>(object.get())));
}

inline com::Variant textValue(const QString& text) {
    return com::Variant(text.toStdU16String());
}
inline QString toQString(const std::u16string& text) {
    return QString::fromStdU16String(text);
}
inline com::Variant booleanValue(bool value) {
    return com::Variant(value);
}
// Narrows to single precision, so 0.1 arrives as the nearest float.
inline com::Variant singleValue(double value) {
    return com::Variant(static_cast<float>(value));
}

} // namespace wordserver
