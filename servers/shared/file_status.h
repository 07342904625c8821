#pragma once

#include "platform/com/dispatch_object.h"
#include "servers/shared/file_error.h"

#include <string>

namespace servershared {

// Runs `work`, a member's reading or writing of a file, so that a FileError
// fails the call with the error's own status code (a full disk is
// ERROR_DISK_FULL to the client), described as every other failure of the
// member is ("_Document.SaveAs: ...").
template <class Work>
decltype(auto) withFileStatus(const com::InterfaceInfo& info, const com::Arguments& arguments, Work&& work) {
    try {
        return work();
    } catch (const FileError& error) {
        throw com::DispatchError(error.status(), std::string(info.name) + "." +
                                                     std::string(arguments.member().name) + ": " +
                                                     error.what());
    }
}

} // namespace servershared
