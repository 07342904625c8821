#pragma once

#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/unknown.h"

#include <chrono>
#include <cstdint>

namespace com {

inline constexpr std::uint32_t CLSCTX_INPROC_SERVER = 1;
inline constexpr std::uint32_t CLSCTX_LOCAL_SERVER = 4;

// Creates an object of `clsid` and asks it for `iid`. A class factory
// registered in this process with CoRegisterClassObject comes first; else,
// when `context` allows a local server, the executable registered for the
// class is started with -Embedding in a session of its own, and its class
// factory makes the object. Failures: REGDB_E_CLASSNOTREG (not
// registered), ERROR_FILE_NOT_FOUND_HR / E_ACCESSDENIED /
// ERROR_BAD_EXE_FORMAT_HR (the executable is missing or cannot run),
// CO_E_SERVER_EXEC_FAILURE (it ended before it answered), RPC_E_TIMEOUT (no
// answer within the activation timeout).
HRESULT CoCreateInstance(const Guid& clsid, IUnknown* outer, std::uint32_t context, const Guid& iid,
                         void** object);

// Makes `factory` (an IClassFactory) this process's class object for
// `clsid`: in-process creations use it, and so does a client that started
// this process with -Embedding.
HRESULT CoRegisterClassObject(const Guid& clsid, IUnknown* factory, std::uint32_t* cookie);
HRESULT CoRevokeClassObject(std::uint32_t cookie);

// How long a starting server may take to answer; 30 seconds unless set.
void setActivationTimeout(std::chrono::milliseconds timeout);
std::chrono::milliseconds activationTimeout();

} // namespace com
