// The text of the configuration files (konf.ini and the query templates).
// They arrive as bytes: written on this platform in UTF-8, or carried over from
// Windows in its code page 1252. Inside the program every text is UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pellmor::config {

enum class ConfigEncoding { Utf8, Windows1252 };

// How decodeConfigText reads a file: the leading bytes it drops as a
// byte-order mark (0 or 3) and the encoding of the rest.
struct ConfigTextForm {
    std::size_t byteOrderMark = 0;
    ConfigEncoding encoding = ConfigEncoding::Utf8;
};
ConfigTextForm configTextForm(std::string_view bytes);

// A leading UTF-8 byte-order mark is dropped; the rest is taken as it is when
// it is valid UTF-8 and read as Windows-1252 otherwise.
std::string decodeConfigText(std::string_view bytes);

// Every byte becomes one character, so no byte is ever lost: the five bytes
// the code page leaves undefined (81, 8D, 8F, 90, 9D) become the C1 controls
// of the same number.
std::string decodeWindows1252(std::string_view bytes);

// The single-byte form of UTF-8 text; nullopt when the text is not valid
// UTF-8 or holds a character that has no byte in the code page.
std::optional<std::string> encodeWindows1252(std::string_view utf8);

} // namespace pellmor::config
