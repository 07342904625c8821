/*
 * Turns errno values into the status codes and texts that a FileError carries. For ENOSPC,
 * systemFileError gives the status made from 112, the system's text and the errno value itself, so
 * that callers can still tell apart causes that share a status.
 */
#include "servers/shared/file_error.h"

#include <cerrno>
#include <system_error>

namespace servershared {

namespace {
// The system error codes a file operation can end with.
constexpr std::uint32_t fileNotFound = 2;
constexpr std::uint32_t pathNotFound = 3;
constexpr std::uint32_t tooManyOpenFiles = 4;
constexpr std::uint32_t writeProtect = 19;
constexpr std::uint32_t sharingViolation = 32;
constexpr std::uint32_t fileExists = 80;
constexpr std::uint32_t diskFull = 112;
constexpr std::uint32_t fileNameTooLong = 206;
constexpr std::uint32_t fileTooLarge = 223;
constexpr std::uint32_t ioDevice = 1117;
constexpr std::uint32_t cannotResolveFileName = 1921;
} // namespace

// Several causes may share one status, so the errno value cannot be recovered from it.
com::HRESULT statusOfSystemError(int error) {
    switch (error) {
    case ENOENT:
        return com::hresultFromWin32(fileNotFound);
    // Part of the path exists but is not a folder. A folder that is missing altogether gives
    // ENOENT, and so counts as file not found.
    case ENOTDIR:
        return com::hresultFromWin32(pathNotFound);
    case EACCES:
    case EPERM:
    // Opening a folder for writing ends with EISDIR, which is told as a refusal of access.
    case EISDIR:
        return com::E_ACCESSDENIED;
    case ENOSPC:
    // A used-up quota looks the same to the client as a full disk.
    case EDQUOT:
        return com::hresultFromWin32(diskFull);
    case EROFS:
        return com::hresultFromWin32(writeProtect);
    case EEXIST:
        return com::hresultFromWin32(fileExists);
    case ENAMETOOLONG:
        return com::hresultFromWin32(fileNameTooLong);
    case EFBIG:
        return com::hresultFromWin32(fileTooLarge);
    case EMFILE:
    case ENFILE:
        return com::hresultFromWin32(tooManyOpenFiles);
    case EBUSY:
    case ETXTBSY:
        return com::hresultFromWin32(sharingViolation);
    case EIO:
        return com::hresultFromWin32(ioDevice);
    case ELOOP:
        return com::hresultFromWin32(cannotResolveFileName);
    case ENOMEM:
        return com::E_OUTOFMEMORY;
    // The status says nothing specific here, but the text and number in the FileError still do.
    default:
        return com::E_FAIL;
    }
}

std::string systemErrorText(int error) {
    return std::generic_category().message(error);
}

FileError systemFileError(int error) {
    return FileError(statusOfSystemError(error), systemErrorText(error), error);
}

} // namespace servershared
