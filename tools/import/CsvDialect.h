// How a CSV file is written: its field separator and its encoding, as the user
// names them on the command line or as the first lines of the file show them.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace pellmor::importing {

enum class CsvEncoding { Utf8, Windows1252 };

// ";" → ';', "," → ',', "tab" or a tab character → '\t'; nullopt for anything else.
std::optional<char> parseCsvSeparator(std::string_view text);

// "utf-8" (also "utf8") or "windows-1252" (also "cp1252"), in any case of letters.
std::optional<CsvEncoding> parseCsvEncoding(std::string_view text);

// 3 when the bytes start with the UTF-8 byte-order mark, else 0.
std::size_t csvByteOrderMark(std::string_view head);

// The separator among ';', ',' and tab that splits the header line and the
// first lines of `head` alike, into more than one field where one does.
// `head` is the start of the file after any byte-order mark; `wholeFile` says
// whether it is all of it (else its last line may be cut short).
// Where no separator splits every line alike, the one that splits the header
// and most lines alike wins, so that a ragged row is reported as such rather
// than the file being read as one column; a file of one column gets ';'.
char detectCsvSeparator(std::string_view head, bool wholeFile);

} // namespace pellmor::importing
