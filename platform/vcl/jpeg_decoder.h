#pragma once

#include <QImage>
#include <span>

namespace vcl::jpeg {

struct Header {
    int width;
    int height;
};

// Reads and checks the header of JPEG data. Fails with the decoder's message
// (for example "Not a JPEG file: starts with 0x47 0x49").
Header readHeader(std::span<const unsigned char> data);

// Decodes the whole image. Data that is corrupt or ends early fails with the
// decoder's message instead of giving a partly grey picture.
QImage decode(std::span<const unsigned char> data);

} // namespace vcl::jpeg
