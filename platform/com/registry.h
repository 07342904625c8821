#pragma once

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace com {

// The class registry: one small file per class in the registry folder,
// named by the class identifier (without braces) with the extension
// ".class", holding lines of the form
//
//   CLSID={000209FF-0000-0000-C000-000000000046}
//   ProgID=Word.Application.10
//   LocalServer=../quenlow-word
//
// A class may have several ProgID lines. The local server's path is stored
// relative to the registry folder, so that an installed tree can move.
//
// The folder is the one QUENLOW_COM_REGISTRY names, else "registry" beside
// the running executable.
std::filesystem::path registryFolder();

// The class identifier registered under a programmatic identifier (found
// without regard to case); CO_E_CLASSSTRING when none is.
HRESULT CLSIDFromProgID(std::u16string_view progId, Guid* clsid);

// The absolute path of the executable registered as the local server of a
// class; nullopt when the class is not registered or has no local server.
std::optional<std::filesystem::path> localServerOf(const Guid& clsid);

// Whether the registered executable may be started for this user: S_OK
// for a file of the user's own or root's that neither its group nor others
// may write; E_ACCESSDENIED, with the reason in the thread's error
// information, for anything else; ERROR_FILE_NOT_FOUND_HR when it is
// missing.
HRESULT checkLocalServer(const std::filesystem::path& executable);

// The programmatic identifiers registered for a class, as written.
std::vector<std::u16string> progIdsOf(const Guid& clsid);

// Registers `executable` as the local server of `clsid` under `progId`
// (programmatic identifiers registered earlier for the class are kept).
// S_OK, or the status of the failure to write the folder or its file.
HRESULT registerLocalServer(std::u16string_view progId, const Guid& clsid,
                            const std::filesystem::path& executable);

// Registers a programmatic identifier for a class without a local server
// (a class whose factory is registered in the process that uses it).
HRESULT registerProgId(std::u16string_view progId, const Guid& clsid);

// Removes the class's registration file; S_OK also when there was none.
HRESULT unregisterClass(const Guid& clsid);

} // namespace com
