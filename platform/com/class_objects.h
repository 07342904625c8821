#pragma once

#include "platform/com/class_factory.h"

#include <cstdint>

namespace com::remote {

// The class objects registered in this process (CoRegisterClassObject),
// used by in-process creation and served to a client that started this
// process for activation.
std::uint32_t addClassObject(const Guid& clsid, ComPtr<IClassFactory> factory);
bool removeClassObject(std::uint32_t cookie);
ComPtr<IClassFactory> findClassObject(const Guid& clsid);

} // namespace com::remote
