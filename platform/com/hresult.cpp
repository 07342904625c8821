/*
 * Turns status codes into readable text and errno values into status codes. Both work from fixed
 * data and keep no state: one walks a constant table, the other is a switch. Each code the switch
 * returns has an entry in the table, so a result of hresultFromErrno passed to systemMessage
 * yields text; keep the two in step when adding a case.
 */
#include "platform/com/hresult.h"

#include <cerrno>

namespace com {

namespace {
struct MessageEntry {
    HRESULT code;
    std::string_view text;
};

// A code listed twice would never show its second text, as the search ends at the first match. The
// two disk-full codes are different values that share one text.
constexpr MessageEntry messages[] = {
    {S_OK, "The operation completed successfully"},
    {E_NOTIMPL, "Not implemented"},
    {E_NOINTERFACE, "Interface not supported"},
    {E_POINTER, "Invalid pointer"},
    {E_ABORT, "Operation aborted"},
    {E_FAIL, "Unspecified error"},
    {E_UNEXPECTED, "Catastrophic failure"},
    {E_ACCESSDENIED, "Access is denied"},
    {E_HANDLE, "The handle is invalid"},
    {E_OUTOFMEMORY, "Not enough memory resources are available to complete this operation"},
    {E_INVALIDARG, "The parameter is incorrect"},
    {DISP_E_UNKNOWNINTERFACE, "Unknown interface"},
    {DISP_E_MEMBERNOTFOUND, "Member not found"},
    {DISP_E_PARAMNOTFOUND, "Parameter not found"},
    {DISP_E_TYPEMISMATCH, "Type mismatch"},
    {DISP_E_UNKNOWNNAME, "Unknown name"},
    {DISP_E_NONAMEDARGS, "Does not support named arguments"},
    {DISP_E_BADVARTYPE, "Bad variable type"},
    {DISP_E_EXCEPTION, "Exception occurred"},
    {DISP_E_OVERFLOW, "Out of present range"},
    {DISP_E_BADINDEX, "Invalid index"},
    {DISP_E_BADPARAMCOUNT, "Invalid number of parameters"},
    {DISP_E_PARAMNOTOPTIONAL, "Parameter not optional"},
    {CLASS_E_NOAGGREGATION, "Class does not support aggregation (or class object is remote)"},
    {CLASS_E_CLASSNOTAVAILABLE, "ClassFactory cannot supply requested class"},
    {REGDB_E_CLASSNOTREG, "Class not registered"},
    {CLIPBRD_E_CANT_OPEN, "OpenClipboard Failed"},
    {MK_E_UNAVAILABLE, "Operation unavailable"},
    {CO_E_NOTINITIALIZED, "CoInitialize has not been called"},
    {CO_E_CLASSSTRING, "Invalid class string"},
    {CO_E_APPNOTFOUND, "Application not found"},
    {CO_E_SERVER_EXEC_FAILURE, "Server execution failed"},
    {CO_E_SERVER_STOPPING, "Object server is stopping when OLE service contacts it"},
    {RPC_E_CALL_REJECTED, "Call was rejected by callee"},
    {RPC_E_CALL_CANCELED, "Call was canceled by the message filter"},
    {RPC_E_INVALID_DATA, "Received data is invalid"},
    {RPC_E_SERVERFAULT, "The server threw an exception"},
    {RPC_E_DISCONNECTED, "The object invoked has disconnected from its clients"},
    {RPC_E_WRONG_THREAD, "The application called an interface that was marshalled for a different thread"},
    {RPC_E_TIMEOUT, "This operation returned because the timeout period expired"},
    {RPC_S_SERVER_UNAVAILABLE, "The RPC server is unavailable"},
    {ERROR_FILE_NOT_FOUND_HR, "The system cannot find the file specified"},
    {ERROR_PATH_NOT_FOUND_HR, "The system cannot find the path specified"},
    {ERROR_BAD_EXE_FORMAT_HR, "The file is not a valid application"},
    {ERROR_ALREADY_EXISTS_HR, "Cannot create a file when that file already exists"},
    {ERROR_HANDLE_DISK_FULL_HR, "No space left on device"},
    {ERROR_DISK_FULL_HR, "No space left on device"},
    {ERROR_DISK_QUOTA_EXCEEDED_HR, "Disk quota exceeded"},
    {ERROR_TOO_MANY_OPEN_FILES_HR, "Too many open files"},
};
} // namespace

std::string_view systemMessage(HRESULT hr) {
    // The view returned points into a string literal, so it stays valid for the life of the
    // program.
    for (const auto& entry : messages)
        if (entry.code == hr)
            return entry.text;
    // S_FALSE, for one, has no entry and ends here, so callers need words of their own for an
    // empty result.
    return {};
}

HRESULT hresultFromErrno(int error) {
    switch (error) {
    case 0:
        return S_OK;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND_HR;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND_HR;
    // A read-only file system is told as denied access, like a missing permission.
    case EACCES:
    case EPERM:
    case EROFS:
        return E_ACCESSDENIED;
    case EEXIST:
        return ERROR_ALREADY_EXISTS_HR;
    case ENOSPC:
        return ERROR_DISK_FULL_HR;
    case EDQUOT:
        return ERROR_DISK_QUOTA_EXCEEDED_HR;
    // The descriptor limit of the process and that of the whole system give one code.
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES_HR;
    case ENOMEM:
        return E_OUTOFMEMORY;
    case EINVAL:
        return E_INVALIDARG;
    // E_FAIL is negative, so an errno not listed above still counts as a failure under failed().
    default:
        return E_FAIL;
    }
}

} // namespace com
