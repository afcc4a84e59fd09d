// Writing to the standard streams byte for byte: a value read from konf.ini
// goes out exactly as the reader returned it, whatever bytes it holds.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace pellmor::konf {

void writeLine(std::FILE* stream, std::string_view text);

// The one line on the standard error stream that says why a password is not
// stored.
void refusePassword(const std::string& why);

} // namespace pellmor::konf
