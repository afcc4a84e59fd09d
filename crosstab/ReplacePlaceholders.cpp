#include "crosstab/ReplacePlaceholders.h"

#include "jetsql/SqlText.h"

namespace pellmor::crosstab {
namespace {

// The length of the Jet date literal that starts at text[at] ("#1/15/2024#",
// "#2024-01-15 08:30#"), or 0: a "#" followed by a digit, date characters
// only, closed on the same line. Such a "#" is part of the auditor's date,
// not the table placeholder, which a digit never follows.
std::size_t dateLiteralLength(std::string_view text, std::size_t at)
{
    if (at + 1 >= text.size() || text[at + 1] < '0' || text[at + 1] > '9')
        return 0;
    constexpr std::string_view dateCharacters = "0123456789/-.: APMapm";
    for (std::size_t end = at + 1; end < text.size(); ++end) {
        if (text[end] == '#')
            return end - at + 1;
        if (dateCharacters.find(text[end]) == std::string_view::npos)
            return 0;
    }
    return 0;
}

} // namespace

std::string ReplacePlaceholders(std::string_view text, std::string_view typeText, std::string_view table)
{
    // Only a final line feed goes: a template without a final line break keeps
    // its last character.
    if (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    // A table that is no plain identifier ("eabl 2023") goes in brackets, as
    // the system's own statements write it.
    const std::string tableName = jetsql::sqlTableName(table);
    std::string out;
    out.reserve(text.size() + 64);
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '@') {
            out += typeText;
        } else if (c != '#') {
            out += c;
        } else if (const std::size_t date = dateLiteralLength(text, at)) {
            out += text.substr(at, date);
            at += date - 1;
        } else {
            out += tableName;
        }
    }
    return out;
}

} // namespace pellmor::crosstab
