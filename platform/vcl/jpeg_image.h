#pragma once

#include "platform/vcl/picture.h"

#include <QImage>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vcl {

// A JPEG picture: the file is read whole and its header checked on load;
// the image is decoded the first time its bitmap is needed.
class JpegImage : public Graphic {
public:
    // Fails with "Cannot open file "<name>". <system's reason>" when the file
    // cannot be read, or with the decoder's message when it is not a JPEG.
    static std::unique_ptr<JpegImage> fromFile(const std::string& fileName);

    int width() const override { return width_; }
    int height() const override { return height_; }
    const QImage& bitmap() override;
    bool isDecoded() const { return bitmap_.has_value(); }

private:
    JpegImage(std::vector<unsigned char> data, int width, int height);

    std::vector<unsigned char> data_;
    int width_;
    int height_;
    std::optional<QImage> bitmap_;
};

} // namespace vcl
