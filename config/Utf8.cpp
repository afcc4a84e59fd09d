// Strict UTF-8 decoding after RFC 3629 (the table of well-formed sequences).
#include "config/Utf8.h"

namespace pellmor::config::utf8 {
namespace {

// Continuation bytes have the form 10xxxxxx, that is 80..BF, and each adds six bits to the code.
bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The lead byte fixes the length and, to shut out overlong forms, surrogates
// and codes past U+10FFFF, the range of the second byte:
// E0 A0..BF, ED 80..9F, F0 90..BF, F4 80..8F; every other lead 80..BF.
struct Lead {
    // Bytes of the whole sequence, lead included: 2, 3 or 4.
    std::size_t length;
    // secondLow and secondHigh bound only the byte after the lead; later bytes need only be
    // continuations.
    unsigned char secondLow;
    unsigned char secondHigh;
    // The payload bits of the lead byte, shifted left six places for each byte that follows.
    char32_t bits;
};

std::optional<Lead> readLead(unsigned char byte)
{
    // C0 and C1 are left out because every two-byte form they start encodes a code below 0x80,
    // which has a one-byte form.
    if (byte >= 0xC2 && byte <= 0xDF)
        return Lead{2, 0x80, 0xBF, char32_t(byte & 0x1F)};
    if (byte == 0xE0)
        return Lead{3, 0xA0, 0xBF, char32_t(byte & 0x0F)};
    // ED with A0..BF would give D800..DFFF, the surrogates.
    if (byte == 0xED)
        return Lead{3, 0x80, 0x9F, char32_t(byte & 0x0F)};
    if (byte >= 0xE1 && byte <= 0xEF)
        return Lead{3, 0x80, 0xBF, char32_t(byte & 0x0F)};
    if (byte == 0xF0)
        return Lead{4, 0x90, 0xBF, char32_t(byte & 0x07)};
    if (byte >= 0xF1 && byte <= 0xF3)
        return Lead{4, 0x80, 0xBF, char32_t(byte & 0x07)};
    // F4 with 90 or above would pass U+10FFFF.
    if (byte == 0xF4)
        return Lead{4, 0x80, 0x8F, char32_t(byte & 0x07)};
    return std::nullopt; // 80..C1 and F5..FF never start a character
}

} // namespace

std::optional<Character> decodeFirst(std::string_view bytes)
{
    if (bytes.empty())
        return std::nullopt;
    const auto first = static_cast<unsigned char>(bytes[0]);
    if (first < 0x80)
        return Character{first, 1};
    const std::optional<Lead> lead = readLead(first);
    // The length check comes before bytes[1] is read, so a sequence cut off at the end yields
    // nullopt, never a read past the view.
    if (!lead || bytes.size() < lead->length)
        return std::nullopt;
    const auto second = static_cast<unsigned char>(bytes[1]);
    if (second < lead->secondLow || second > lead->secondHigh)
        return std::nullopt;
    char32_t code = lead->bits;
    for (std::size_t i = 1; i < lead->length; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (!isContinuation(byte))
            return std::nullopt;
        // For C3 A9: bits 0x03, then (0x03 << 6) | 0x29 gives 0xE9, "é", length 2.
        code = (code << 6) | (byte & 0x3F);
    }
    return Character{code, lead->length};
}

// Empty text is valid; the first ill-formed sequence makes the whole text invalid.
bool isValid(std::string_view bytes)
{
    while (!bytes.empty()) {
        const std::optional<Character> character = decodeFirst(bytes);
        if (!character)
            return false;
        bytes.remove_prefix(character->length);
    }
    return true;
}

// Splits the code into six-bit groups behind the marker of its length: U+20AC gives E2, then
// 0x80|0x02, then 0x80|0x2C, that is E2 82 AC.
void append(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Counts lead bytes only, which is the character count only when the text is valid; "é" (C3 A9)
// counts 1.
std::size_t characterCount(std::string_view text)
{
    std::size_t count = 0;
    for (const char byte : text)
        count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80; // continuation bytes add none
    return count;
}

std::string_view firstCharacters(std::string_view text, std::size_t count)
{
    std::size_t end = 0;
    for (std::size_t taken = 0; taken < count && end < text.size(); ++taken) {
        const std::optional<Character> character = decodeFirst(text.substr(end));
        // A byte that starts no well-formed sequence is taken as one character of one byte, so
        // each step advances and the loop ends.
        end += character ? character->length : 1;
    }
    return text.substr(0, end);
}

} // namespace pellmor::config::utf8
