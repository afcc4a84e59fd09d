#include "crosstab/ReplacePlaceholders.h"

#include "data/SqlText.h"

namespace pellmor::crosstab {

std::string ReplacePlaceholders(std::string_view text, std::string_view typeText, std::string_view table)
{
    // Only a final line feed goes: a template without a final line break keeps
    // its last character.
    if (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    // A table that is no plain identifier ("eabl 2023") goes in brackets, as
    // the system's own statements write it.
    const std::string tableName = data::sqlTableName(table);
    std::string out;
    out.reserve(text.size() + 64);
    for (char c : text) {
        if (c == '@')
            out += typeText;
        else if (c == '#')
            out += tableName;
        else
            out += c;
    }
    return out;
}

} // namespace pellmor::crosstab
