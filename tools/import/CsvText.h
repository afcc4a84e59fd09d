// The bytes of a CSV value as UTF-8 text: checked when the file is UTF-8,
// decoded when it is Windows-1252. Both run once per value of a large file, so
// they take plain ASCII (most of any billing export) in a fast path.
#pragma once

#include "tools/import/CsvDialect.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pellmor::importing {

// Whether the bytes are well-formed UTF-8 (as config/Utf8 decides it).
bool isCsvUtf8(std::string_view bytes);

// Sets out to the bytes as text: as they are for UTF-8, each byte decoded as
// its Windows-1252 character otherwise ("M\xFCller" → "Müller"). out keeps its
// room, so a value costs no allocation once out is large enough.
void assignCsvText(std::string& out, std::string_view bytes, CsvEncoding encoding);

// A name of the header as text for a message: in the encoding when known, else
// as it is when it is UTF-8 and as Windows-1252 when not.
std::string csvNameText(std::string_view bytes, std::optional<CsvEncoding> encoding);

// A value as a message shows it: as csvNameText, cut after kCsvShownBytes bytes
// at the start of a character, the cut marked with "…".
constexpr std::size_t kCsvShownBytes = 40;
std::string csvShownValue(std::string_view bytes, std::optional<CsvEncoding> encoding);

} // namespace pellmor::importing
