/*
 * Loads a JPEG file into memory and decodes it on demand. The compressed bytes stay in the object,
 * so a later decode does not need the file, and the size comes from the header alone.
 */
#include "platform/vcl/jpeg_image.h"

#include "platform/vcl/jpeg_decoder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace vcl {

namespace {
[[noreturn]] void failOn(const char* what, const std::string& fileName, int reason) {
    throw std::runtime_error(std::string(what) + " file \"" + fileName + "\". " + std::strerror(reason));
}

std::vector<unsigned char> readFile(const std::string& fileName) {
    const int descriptor = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        failOn("Cannot open", fileName, errno);
    std::vector<unsigned char> data;
    unsigned char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        // A signal interrupted the read before any data came, so it is simply tried again.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            // Saved first because close() may overwrite errno.
            const int reason = errno;
            ::close(descriptor);
            failOn("Cannot read", fileName, reason);
        }
        if (count == 0)
            break;
        data.insert(data.end(), buffer, buffer + count);
    }
    ::close(descriptor);
    return data;
}
} // namespace

std::unique_ptr<JpegImage> JpegImage::fromFile(const std::string& fileName) {
    std::vector<unsigned char> data = readFile(fileName);
    // Throws on a bad header, so no object is made from such data.
    const jpeg::Header header = jpeg::readHeader(data);
    return std::unique_ptr<JpegImage>(new JpegImage(std::move(data), header.width, header.height));
}

JpegImage::JpegImage(std::vector<unsigned char> data, int width, int height)
    : data_(std::move(data)), width_(width), height_(height) {}

// If decoding throws, bitmap_ stays empty and the next call tries again. The reference returned
// lives as long as this object.
const QImage& JpegImage::bitmap() {
    if (!bitmap_)
        bitmap_ = jpeg::decode(data_);
    return *bitmap_;
}

} // namespace vcl
