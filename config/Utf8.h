// Walking UTF-8 text one character at a time, strictly: a sequence that is
// overlong, names a surrogate, lies beyond U+10FFFF or is cut short is not a
// character. The configuration readers decide by this whether a file is UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pellmor::config::utf8 {

struct Character {
    char32_t code;
    std::size_t length; // bytes the character takes
};

// The character at the start of bytes; nullopt when bytes is empty or does not
// start with a well-formed sequence.
std::optional<Character> decodeFirst(std::string_view bytes);

bool isValid(std::string_view bytes);

void append(std::string& out, char32_t code);

// The number of characters of valid UTF-8 text.
std::size_t characterCount(std::string_view text);

// The first `count` characters of valid UTF-8 text, all of it when shorter.
std::string_view firstCharacters(std::string_view text, std::size_t count);

} // namespace pellmor::config::utf8
