// The password scrambling of konf.ini, byte by byte.
#include "config/Scramble.h"

#include "config/TextDecoding.h"

#include <optional>

namespace pellmor::config {

std::uint8_t scrambleKeyByte(std::size_t position)
{
    // Unsigned arithmetic wraps modulo a multiple of 256, so even an absurdly
    // long text gets the right key byte.
    return static_cast<std::uint8_t>((position * position + position + 37) % 256);
}

std::string UnscrambleText(std::string_view text)
{
    // A text with a character the code page lacks can only come from a konf.ini
    // saved as UTF-8; its UTF-8 bytes are then what a reader of raw file bytes
    // would have scrambled.
    const std::optional<std::string> singleBytes = encodeWindows1252(text);
    std::string bytes = singleBytes ? *singleBytes : std::string(text);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(static_cast<std::uint8_t>(bytes[i]) ^ scrambleKeyByte(i + 1));
    // Not decodeConfigText: a result that happens to be valid UTF-8 ("Ã©" from
    // "ä‚") would shrink to fewer characters and no longer unscramble back.
    return decodeWindows1252(bytes);
}

} // namespace pellmor::config
