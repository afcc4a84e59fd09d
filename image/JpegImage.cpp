#include "image/JpegImage.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace pellmor::image {
namespace {

// libjpeg is C: an error may not unwind through it as a C++ exception. Its
// error handler jumps back to decodeJpeg, which then throws.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf back;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void onError(j_common_ptr info)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->back, 1);
}

// Warnings (level -1) report damaged data, such as a file cut short, which
// libjpeg would otherwise fill with grey: treat them as errors.
void onMessage(j_common_ptr info, int level)
{
    if (level < 0)
        onError(info);
}

} // namespace

// The frame of setjmp holds only libjpeg's plain structs; the image lives in
// the caller's frame, so the jump back skips no C++ destructor.
static bool decodeInto(std::string_view bytes, DecodedImage& image, char* message)
{
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.emit_message = onMessage;
    if (setjmp(errors.back)) {
        jpeg_destroy_decompress(&info);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", errors.message);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    image.width = static_cast<int>(info.output_width);
    image.height = static_cast<int>(info.output_height);
    image.components = info.output_components;
    const std::size_t stride = std::size_t(image.width) * image.components;
    image.pixels.resize(stride * image.height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.pixels.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

DecodedImage decodeJpeg(std::string_view bytes)
{
    DecodedImage image;
    char message[JMSG_LENGTH_MAX] = {};
    if (!decodeInto(bytes, image, message))
        throw JpegError(std::string("The picture cannot be decoded: ") + message);
    return image;
}

} // namespace pellmor::image
