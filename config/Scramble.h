// The light scrambling of the database password kept under [UIPWD] in
// konf.ini. It hides the password from a glance at the file, nothing more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pellmor::config {

// The byte the character at `position` (counted from 1) is XORed with:
// (p*p + p + 37) mod 256, so 39, 43, 49, 57, 67 for the first five and 21 at
// position 15. It is always odd, never zero.
std::uint8_t scrambleKeyByte(std::size_t position);

// Stored form to clear text, and, being its own inverse, clear text to stored
// form. Works on the Windows-1252 bytes of the text and reads the result back
// as Windows-1252, so that every result byte is one character and applying
// it twice gives back any text that the code page can write.
std::string UnscrambleText(std::string_view text);

// The stored form of a password whose scrambled text could not stand on a
// konf.ini line (a CR, LF or zero byte among its scrambled bytes) or that
// the code page cannot write: a "'" and then the scrambled UTF-8 bytes as
// upper-case hex digits: "ab" is stored as "'4649".
// The mark cannot be taken for the plain form of a password: it would
// unscramble to a zero byte, which no password holds.
std::string hexStoredForm(std::string_view password);

// The password of a hex stored form; nullopt when the text is not one.
std::optional<std::string> passwordOfHexForm(std::string_view stored);

} // namespace pellmor::config
