#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace servershared {

// The whole content of the regular file at `path`, no larger than
// `largest` bytes. Anything else is refused at once, before it is read
// (and, but for a file swapped in meanwhile, before it is opened): a named
// pipe, a device, a folder or a socket would block the program or never
// end. Throws FileError with the reason alone ("it is a device, not a
// file"), for the caller to put after the file's name.
std::string readRegularFile(const std::filesystem::path& path, std::size_t largest);

// Why a file of `mode` (a stat mode) is not one a document is read from or
// written to: "it is a folder, not a file"; empty for a regular file.
std::string whyNotARegularFile(unsigned mode);

} // namespace servershared
