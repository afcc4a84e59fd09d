// Byte-exact line output for the commands of pellmor-konf.
#include "Output.h"

namespace pellmor::konf {

void writeLine(std::FILE* stream, std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fputc('\n', stream);
}

namespace {

// The length of the UTF-8 sequence at text[at] and its code point, or 0
// when the bytes there are no well-formed sequence.
std::size_t decodeUtf8(std::string_view text, std::size_t at, char32_t& code)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    std::size_t length = first >= 0xF0 && first <= 0xF4 ? 4 : first >= 0xE0 ? 3 : first >= 0xC2 && first < 0xE0 ? 2 : 0;
    if (length == 0 || at + length > text.size())
        return 0;
    code = first & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms, surrogates and code points beyond Unicode are no UTF-8.
    const char32_t least = length == 3 ? 0x800 : length == 4 ? 0x10000 : 0x80;
    if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return 0;
    return length;
}

// Code points past ASCII that a terminal acts on or that change how the
// text around them reads: C1 controls, the marks of direction, invisible
// joiners and separators, the byte order mark.
bool drawsNothingOfItself(char32_t code)
{
    return (code >= 0x80 && code <= 0x9F) || code == 0x061C || code == 0x00AD || (code >= 0x200B && code <= 0x200F)
           || (code >= 0x2028 && code <= 0x202E) || (code >= 0x2060 && code <= 0x2069) || code == 0xFEFF
           || (code >= 0xFFF9 && code <= 0xFFFB);
}

void appendCode(std::string& out, const char* format, unsigned code)
{
    char text[16];
    std::snprintf(text, sizeof text, format, code);
    out += text;
}

} // namespace

std::string oneLineText(std::string_view text)
{
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            if (c == '\n')
                out += "\\n";
            else if (c == '\r')
                out += "\\r";
            else if (c == '\t')
                out += "\\t";
            else if (byte < 0x20 || byte == 0x7F)
                appendCode(out, "\\x%02x", byte);
            else
                out += c;
            ++at;
            continue;
        }
        char32_t code = 0;
        const std::size_t length = decodeUtf8(text, at, code);
        if (length == 0) {
            appendCode(out, "\\x%02x", byte);
            ++at;
        } else {
            if (drawsNothingOfItself(code))
                appendCode(out, "\\u%04x", static_cast<unsigned>(code));
            else
                out.append(text.substr(at, length));
            at += length;
        }
    }
    return out;
}

void refusePassword(const std::string& why)
{
    writeLine(stderr, "pellmor-konf: this password cannot be stored: " + why + ".");
}

} // namespace pellmor::konf
