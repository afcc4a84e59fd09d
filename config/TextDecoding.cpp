// Windows-1252 with a table of our own: it differs from Latin-1 only in
// 80..9F, where it carries typographic marks and a few letters.
#include "config/TextDecoding.h"

#include "config/Utf8.h"

#include <array>

namespace pellmor::config {
namespace {

// Characters of the bytes 80..9F. The undefined bytes keep their own number
// (U+0081 ...), as Windows' own conversion does, so every byte has a character.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98..9F
};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

char32_t characterOfByte(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControls[byte - 0x80];
    return byte; // ASCII and A0..FF are Latin-1, whose codes equal the bytes
}

std::optional<unsigned char> byteOfCharacter(char32_t code)
{
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return static_cast<unsigned char>(code);
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == code)
            return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

} // namespace

ConfigTextForm configTextForm(std::string_view bytes)
{
    ConfigTextForm form;
    // The mark goes even when a stray byte further on makes the rest
    // Windows-1252: read as "ï»¿" it would hide a first "[Datum]" header.
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        form.byteOrderMark = kByteOrderMark.size();
    if (!utf8::isValid(bytes.substr(form.byteOrderMark)))
        form.encoding = ConfigEncoding::Windows1252;
    return form;
}

std::string decodeConfigText(std::string_view bytes)
{
    const ConfigTextForm form = configTextForm(bytes);
    bytes.remove_prefix(form.byteOrderMark);
    if (form.encoding == ConfigEncoding::Windows1252)
        return decodeWindows1252(bytes);
    return std::string(bytes);
}

std::string decodeWindows1252(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (const char byte : bytes)
        utf8::append(out, characterOfByte(static_cast<unsigned char>(byte)));
    return out;
}

std::optional<std::string> encodeWindows1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        const std::optional<utf8::Character> character = utf8::decodeFirst(utf8);
        if (!character)
            return std::nullopt;
        const std::optional<unsigned char> byte = byteOfCharacter(character->code);
        if (!byte)
            return std::nullopt;
        out += static_cast<char>(*byte);
        utf8.remove_prefix(character->length);
    }
    return out;
}

} // namespace pellmor::config
