#include "crosstab/ReplacePlaceholders.h"

namespace pellmor::crosstab {

std::string ReplacePlaceholders(std::string_view text, std::string_view typeText, std::string_view table)
{
    // Only a final line feed goes: a template without a final line break keeps
    // its last character.
    if (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    std::string out;
    out.reserve(text.size() + 64);
    for (char c : text) {
        if (c == '@')
            out += typeText;
        else if (c == '#')
            out += table;
        else
            out += c;
    }
    return out;
}

} // namespace pellmor::crosstab
