/*
 * Reads a file whole into a string, and refuses what is not a regular file or is over the caller's
 * limit. The kind of file is checked twice, by path before opening and again on the open
 * descriptor, since the path may name something else by then. The size is checked twice too, from
 * the file's status and as the bytes arrive. Refusals and failed system calls leave as FileError.
 */
#include "servers/shared/regular_file.h"

#include "servers/shared/file_error.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace servershared {

namespace {

// Closes the descriptor on every way out of the reading, the throws included.
class OpenFile {
public:
    explicit OpenFile(int descriptor) : descriptor_(descriptor) {}
    ~OpenFile() { ::close(descriptor_); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int descriptor() const { return descriptor_; }

private:
    int descriptor_;
};

void refuseUnlessRegular(const struct stat& status) {
    if (const std::string refusal = whyNotARegularFile(status.st_mode); !refusal.empty())
        throw FileError(com::E_ACCESSDENIED, refusal);
}

// The shift divides the limit by 1048576 and rounds down, so 67108864 bytes reads as 64 MiB.
std::string tooLarge(std::size_t size, std::size_t largest) {
    return "at " + std::to_string(size) + " bytes it is larger than the " + std::to_string(largest >> 20) +
           " MiB this program reads";
}

} // namespace

std::string whyNotARegularFile(unsigned mode) {
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return "it is a folder, not a file";
    if (S_ISFIFO(mode))
        return "it is a named pipe (FIFO), not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "it is a device, not a file";
    if (S_ISSOCK(mode))
        return "it is a socket, not a file";
    return "it is not a file";
}

std::string readRegularFile(const std::filesystem::path& path, std::size_t largest) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        throw systemFileError(errno);
    refuseUnlessRegular(status);

    // Without blocking, in case something else has taken the file's place.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        throw systemFileError(errno);
    const OpenFile file(descriptor);
    // Asks about the file actually opened, whatever the path names now.
    if (::fstat(descriptor, &status) != 0)
        throw systemFileError(errno);
    refuseUnlessRegular(status);
    if (static_cast<std::uintmax_t>(status.st_size) > largest)
        throw FileError(com::E_OUTOFMEMORY, tooLarge(static_cast<std::size_t>(status.st_size), largest));
    // Only the open had to avoid blocking; the reads go back to ordinary waiting. A failure here
    // is passed over.
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags >= 0)
        ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);

    std::string content;
    content.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        // A signal came before any byte was read, so the same read is tried again.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw systemFileError(errno);
        if (count == 0)
            return content;
        // It may grow while it is read.
        if (content.size() + static_cast<std::size_t>(count) > largest)
            throw FileError(com::E_OUTOFMEMORY,
                            tooLarge(content.size() + static_cast<std::size_t>(count), largest));
        content.append(buffer, static_cast<std::size_t>(count));
    }
}

} // namespace servershared
