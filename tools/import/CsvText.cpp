// The project's own UTF-8 rules and Windows-1252 table (config/), used here
// with a word-at-a-time skip over ASCII and a per-byte table of encoded forms.
#include "tools/import/CsvText.h"

#include "config/TextDecoding.h"
#include "config/Utf8.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace pellmor::importing {
namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// The index of the first byte at or after `from` that is not ASCII, or the size.
std::size_t skipAscii(std::string_view bytes, std::size_t from)
{
    std::size_t i = from;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        if (word & kHighBits)
            break;
    }
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80)
        ++i;
    return i;
}

// The UTF-8 form of every byte 80..FF read as Windows-1252 (two or three bytes).
struct HighBytes {
    std::array<std::array<char, 4>, 128> text{};
    std::array<unsigned char, 128> length{};
    HighBytes()
    {
        for (int byte = 0x80; byte <= 0xFF; ++byte) {
            const std::string one = config::decodeWindows1252(std::string(1, static_cast<char>(byte)));
            length[byte - 0x80] = static_cast<unsigned char>(one.size());
            std::memcpy(text[byte - 0x80].data(), one.data(), one.size());
        }
    }
};

const HighBytes& highBytes()
{
    static const HighBytes table;
    return table;
}

} // namespace

bool isCsvUtf8(std::string_view bytes)
{
    std::size_t i = skipAscii(bytes, 0);
    while (i < bytes.size()) {
        const std::optional<config::utf8::Character> character = config::utf8::decodeFirst(bytes.substr(i));
        if (!character)
            return false;
        i = skipAscii(bytes, i + character->length);
    }
    return true;
}

void assignCsvText(std::string& out, std::string_view bytes, CsvEncoding encoding)
{
    const std::size_t ascii = encoding == CsvEncoding::Utf8 ? bytes.size() : skipAscii(bytes, 0);
    out.assign(bytes.data(), ascii);
    if (ascii == bytes.size())
        return;
    const HighBytes& table = highBytes();
    for (std::size_t i = ascii; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80)
            out += static_cast<char>(byte);
        else
            out.append(table.text[byte - 0x80].data(), table.length[byte - 0x80]);
    }
}

std::string csvNameText(std::string_view bytes, std::optional<CsvEncoding> encoding)
{
    if (!encoding)
        return config::decodeConfigText(bytes);
    std::string out;
    assignCsvText(out, bytes, *encoding);
    return out;
}

std::string csvShownValue(std::string_view bytes, std::optional<CsvEncoding> encoding)
{
    if (bytes.size() <= kCsvShownBytes)
        return csvNameText(bytes, encoding);
    std::size_t cut = kCsvShownBytes;
    // Windows-1252 has no such bytes in the middle of a character; UTF-8 has.
    while (encoding != CsvEncoding::Windows1252 && cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
        --cut;
    return csvNameText(bytes.substr(0, cut), encoding) + "\u2026";
}

} // namespace pellmor::importing
