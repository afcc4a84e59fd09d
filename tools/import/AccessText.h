// Text values of an Access file as UTF-8. Jet 4 and ACE store UTF-16, often
// "compressed": a value that begins with the bytes ff fe holds characters up
// to U+00FF as one byte each, and each 00 byte toggles to plain UTF-16 and
// back ("ff fe 72 72 72" is "rrr"). Jet 3 stores the bytes of a code page.
// A byte sequence the character set does not know becomes U+FFFD, so a
// damaged value is visible rather than silently shortened.
#pragma once

#include <cstddef>
#include <iconv.h>
#include <string>

namespace pellmor::importing::access {

class TextDecoder {
public:
    // charset: "UTF-16LE" for Jet 4 and ACE, the code page of a Jet 3 file.
    // Throws std::runtime_error when iconv does not know it.
    explicit TextDecoder(const std::string& charset);
    ~TextDecoder();
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;

    // Replaces out with the UTF-8 text of the stored bytes.
    void decode(const unsigned char* bytes, std::size_t size, std::string& out);

private:
    void convert(const char* bytes, std::size_t size, std::string& out);

    iconv_t converter_;
    bool utf16_;
    std::string expanded_;
};

} // namespace pellmor::importing::access
