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

std::string quotesDoubled(std::string_view text, char quote)
{
    std::string out;
    for (const char c : text) {
        out += c;
        if (c == quote)
            out += quote;
    }
    return out;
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
    // The quote of the literal the scan is in ('\'' or '"'), or 0 outside one.
    char literal = 0;
    bool bracketed = false; // in a [name], where a quote is part of the name
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (literal == 0 && (c == '[' || c == ']'))
            bracketed = c == '[';
        if (literal != 0 && c == literal) {
            out += c;
            // A doubled quote stays inside the literal.
            if (at + 1 < text.size() && text[at + 1] == literal)
                out += text[++at];
            else
                literal = 0;
        } else if (literal == 0 && !bracketed && (c == '\'' || c == '"')) {
            literal = c;
            out += c;
        } else if (c == '@') {
            // Inside '…' the text's own quotes are doubled, so that "Kunde's"
            // stays the text it is and cannot end the literal early.
            out += literal == 0 ? std::string(typeText) : quotesDoubled(typeText, literal);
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

bool namesTheDataTable(std::string_view text)
{
    for (std::size_t at = text.find('#'); at != std::string_view::npos; at = text.find('#', at + 1)) {
        const std::size_t date = dateLiteralLength(text, at);
        if (date == 0)
            return true;
        at += date - 1;
    }
    return false;
}

} // namespace pellmor::crosstab
