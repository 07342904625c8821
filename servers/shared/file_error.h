#pragma once

#include "platform/com/hresult.h"

#include <stdexcept>
#include <string>

namespace servershared {

// A file that could not be read or written: the message a person reads, the
// status code a client is told, and the system's error number behind it (0
// when the refusal is the program's own).
class FileError : public std::runtime_error {
public:
    FileError(com::HRESULT status, const std::string& message, int systemError = 0)
        : std::runtime_error(message), status_(status), systemError_(systemError) {}

    com::HRESULT status() const { return status_; }
    int systemError() const { return systemError_; }

    // The same failure, its message put after `prefix` ("'x' cannot be
    // written: ").
    FileError prefixed(const std::string& prefix) const {
        return FileError(status_, prefix + what(), systemError_);
    }

private:
    com::HRESULT status_;
    int systemError_;
};

// The status code a failed system call with `error` (an errno value) is
// reported as: the code of the matching system error where there is one.
com::HRESULT statusOfSystemError(int error);

// The system's own text for `error`, as "No space left on device".
std::string systemErrorText(int error);

// The failure that `error` stands for: its text and its status code.
FileError systemFileError(int error);

} // namespace servershared
