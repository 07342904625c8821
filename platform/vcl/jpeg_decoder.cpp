#include "platform/vcl/jpeg_decoder.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
#include <csetjmp>
#include <stdexcept>
#include <string>

namespace vcl::jpeg {

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not
// return. It jumps back to the setjmp of the step that was running; the
// steps between the setjmp and the jump hold no C++ objects, only libjpeg's
// C state, so nothing is skipped that would need destroying. The caller then
// destroys the decompressor and throws.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void jumpOut(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// The warnings that mean the image data is damaged; libjpeg would go on and
// fill the rest of the picture with grey.
bool isDamageWarning(int code) {
    switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_ARITH_BAD_CODE:
        return true;
    default:
        return false;
    }
}

void onMessage(j_common_ptr info, int level) {
    if (level < 0 && isDamageWarning(info->err->msg_code))
        jumpOut(info);
}

// One decompressor over one buffer, destroyed on every way out.
class Decompressor {
public:
    Decompressor() {
        jpeg_std_error(&errors_.base);
        errors_.base.error_exit = jumpOut;
        errors_.base.emit_message = onMessage;
        errors_.message[0] = '\0';
        info_.err = &errors_.base;
    }
    ~Decompressor() { jpeg_destroy_decompress(&info_); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    jpeg_decompress_struct* info() { return &info_; }
    ErrorManager* errors() { return &errors_; }
    [[noreturn]] void fail() const { throw std::runtime_error(std::string(errors_.message)); }

private:
    jpeg_decompress_struct info_{};
    ErrorManager errors_{};
};

bool startProtected(jpeg_decompress_struct* info, ErrorManager* errors, const unsigned char* data,
                    unsigned long size) {
    if (setjmp(errors->jump))
        return false;
    jpeg_create_decompress(info);
    jpeg_mem_src(info, data, size);
    jpeg_read_header(info, TRUE);
    return true;
}

bool decodeProtected(jpeg_decompress_struct* info, ErrorManager* errors, unsigned char* pixels,
                     qsizetype bytesPerLine) {
    if (setjmp(errors->jump))
        return false;
    info->out_color_space = JCS_EXT_RGBX;
    jpeg_start_decompress(info);
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = pixels + static_cast<qsizetype>(info->output_scanline) * bytesPerLine;
        jpeg_read_scanlines(info, &row, 1);
    }
    jpeg_finish_decompress(info);
    return true;
}

void start(Decompressor& decompressor, std::span<const unsigned char> data) {
    if (!startProtected(decompressor.info(), decompressor.errors(), data.data(),
                        static_cast<unsigned long>(data.size())))
        decompressor.fail();
}

} // namespace

Header readHeader(std::span<const unsigned char> data) {
    Decompressor decompressor;
    start(decompressor, data);
    return {static_cast<int>(decompressor.info()->image_width),
            static_cast<int>(decompressor.info()->image_height)};
}

QImage decode(std::span<const unsigned char> data) {
    Decompressor decompressor;
    start(decompressor, data);
    QImage image(static_cast<int>(decompressor.info()->image_width),
                 static_cast<int>(decompressor.info()->image_height), QImage::Format_RGBX8888);
    if (image.isNull())
        throw std::runtime_error("Not enough memory to decode the picture");
    if (!decodeProtected(decompressor.info(), decompressor.errors(), image.bits(), image.bytesPerLine()))
        decompressor.fail();
    return image;
}

} // namespace vcl::jpeg
