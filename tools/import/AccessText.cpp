#include "tools/import/AccessText.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string_view>

namespace pellmor::importing::access {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD"; // U+FFFD

// Undoes Jet 4's compression into UTF-16LE; see the header.
void expand(const unsigned char* bytes, std::size_t size, std::string& out)
{
    out.clear();
    bool compressed = true;
    std::size_t i = 2;
    while (i < size) {
        if (bytes[i] == 0) {
            compressed = !compressed;
            ++i;
        } else if (compressed) {
            out += static_cast<char>(bytes[i++]);
            out += '\0';
        } else if (i + 1 < size) {
            out += static_cast<char>(bytes[i]);
            out += static_cast<char>(bytes[i + 1]);
            i += 2;
        } else {
            ++i; // half a character at the end: dropped, as Access would
        }
    }
}

} // namespace

TextDecoder::TextDecoder(const std::string& charset)
    : converter_(iconv_open("UTF-8", charset.c_str())), utf16_(charset == "UTF-16LE")
{
    if (converter_ == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("the character set " + charset + " is not known");
}

TextDecoder::~TextDecoder() { iconv_close(converter_); }

void TextDecoder::decode(const unsigned char* bytes, std::size_t size, std::string& out)
{
    if (utf16_ && size >= 2 && bytes[0] == 0xff && bytes[1] == 0xfe) {
        expand(bytes, size, expanded_);
        convert(expanded_.data(), expanded_.size(), out);
    } else {
        convert(reinterpret_cast<const char*>(bytes), size, out);
    }
}

void TextDecoder::convert(const char* bytes, std::size_t size, std::string& out)
{
    iconv(converter_, nullptr, nullptr, nullptr, nullptr);
    // UTF-8 takes at most 3 bytes per 2-byte UTF-16 unit or per code-page
    // byte; should a code page need more, iconv says so and out grows.
    out.resize((utf16_ ? size * 3 / 2 : size * 3) + 4);
    char* in = const_cast<char*>(bytes);
    std::size_t inLeft = size;
    char* to = out.data();
    std::size_t toLeft = out.size();
    const std::size_t unit = utf16_ ? 2 : 1;
    while (inLeft > 0) {
        if (iconv(converter_, &in, &inLeft, &to, &toLeft) != static_cast<std::size_t>(-1))
            break;
        const int error = errno;
        if (error == E2BIG) {
            const std::size_t used = static_cast<std::size_t>(to - out.data());
            out.resize(out.size() * 2);
            to = out.data() + used;
            toLeft = out.size() - used;
            continue;
        }
        // EILSEQ: a sequence the charset does not know; EINVAL: one cut off at the end.
        if (toLeft < sizeof kReplacement) {
            const std::size_t used = static_cast<std::size_t>(to - out.data());
            out.resize(out.size() + 16);
            to = out.data() + used;
            toLeft = out.size() - used;
        }
        for (const char c : std::string_view(kReplacement, sizeof kReplacement - 1))
            *to++ = c;
        toLeft -= sizeof kReplacement - 1;
        const std::size_t skip = error == EINVAL ? inLeft : std::min(unit, inLeft);
        in += skip;
        inLeft -= skip;
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
}

} // namespace pellmor::importing::access
