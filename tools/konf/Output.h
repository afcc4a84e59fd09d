// Writing to the standard streams byte for byte: a value read from konf.ini
// goes out exactly as the reader returned it, whatever bytes it holds.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace pellmor::konf {

void writeLine(std::FILE* stream, std::string_view text);

// A text from the database on one line of the terminal, where it can draw
// nothing but itself: a line break or tab as an escape ("\n", "\t"), any
// other control character as its code: C0 and DEL as "\x1b", C1 and the
// marks that turn or hide text (U+202E right-to-left override, U+200B zero
// width space, U+2028 line separator, …) as "\u202e"; a byte that is no
// UTF-8 as "\xff". So a planted value cannot move the cursor, overwrite a
// verdict or show "reproduced" written backwards.
std::string oneLineText(std::string_view text);

// The one line on the standard error stream that says why a password is not
// stored.
void refusePassword(const std::string& why);

} // namespace pellmor::konf
