// Setting one value in the bytes of a profile file, for pellmor-konf: the key
// the reader would find gets the new value and every other byte stays as it
// was. With the value "n3u" for [UIPWD] UIPWD:
//
//   [uipwd]\r\n UiPwd = "alt" \r\n   becomes   [uipwd]\r\n UiPwd = n3u \r\n
//   [UIPWD]\nDriver=x\n              becomes   [UIPWD]\nDriver=x\nUIPWD=n3u\n
//   [Check]\nCheck=x                 becomes   [Check]\nCheck=x\n[UIPWD]\nUIPWD=n3u
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pellmor::config {

// The file's bytes with `key` in `section` set to `value` (UTF-8 text, put in
// as it stands: the caller makes sure it reads back).
//
// The key is the one ProfileFile returns (the first of its name in the first
// section of its name); its value, quotes included, is replaced and the blanks
// around it stay. A missing key goes on a new line after the last line of its
// section, a missing section at the end of the file; the new lines end as most
// lines of the file end, and a file without a final line end stays without.
//
// The value's bytes are in the file's own encoding, UTF-8 or Windows-1252, so
// that the file reads as before apart from the value. nullopt when no bytes of
// the value manage that: a file that is Windows-1252 only through the old
// value but holds UTF-8 text elsewhere would be read differently afterwards.
std::optional<std::string> withValue(std::string_view bytes, std::string_view section, std::string_view key,
                                     std::string_view value);

} // namespace pellmor::config
