// The query template kept in konf1.txt or konf2.txt beside the program, read
// whole each time its dialog opens, its line breaks made CR LF. A file that
// cannot be read gives the single line "SELECT * FROM te614".
#pragma once

#include <filesystem>
#include <string>

namespace pellmor::crosstab {

inline constexpr const char* kFallbackQuery = "SELECT * FROM te614\r\n";

std::string loadQueryTemplate(const std::filesystem::path& file);

// LF, CR and CR LF all become CR LF.
std::string withCrLfLineBreaks(std::string_view text);

} // namespace pellmor::crosstab
