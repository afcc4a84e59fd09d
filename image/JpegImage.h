// Decoding of JPEG pictures through libjpeg's own API. libjpeg ends the
// process on a fatal error unless told otherwise; here every error and every
// warning about damaged data becomes a JpegError, so a damaged picture costs
// the picture, never the program.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace pellmor::image {

class JpegError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct DecodedImage {
    int width = 0;
    int height = 0;
    int components = 0;              // 3 for RGB
    std::vector<std::uint8_t> pixels; // rows top to bottom, components interleaved
};

// Decodes to RGB. Throws JpegError with libjpeg's message.
DecodedImage decodeJpeg(std::string_view bytes);

} // namespace pellmor::image
