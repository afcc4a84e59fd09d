// The keyword table.
#include "jetsql/SqlToken.h"

#include <array>
#include <cctype>
#include <utility>

namespace pellmor::jetsql {

namespace {

// Each entry pairs the keyword's spelling in the macro list with its enum value, e.g.
// {"DistinctRow", Keyword::DistinctRow}.
constexpr std::array keywords = {
#define PELLMOR_SQL_KEYWORD_ENTRY(name) std::pair<std::string_view, Keyword>{#name, Keyword::name},
    PELLMOR_SQL_KEYWORDS(PELLMOR_SQL_KEYWORD_ENTRY)
#undef PELLMOR_SQL_KEYWORD_ENTRY
};


std::string upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Built once, before main, at the same indexes as keywords. This lets keywordText return a view
// into strings that live as long as the program.
const std::array<std::string, keywords.size()> upperNames = [] {
    std::array<std::string, keywords.size()> names;
    for (std::size_t i = 0; i < keywords.size(); ++i)
        names[i] = upper(keywords[i].first);
    return names;
}();

} // namespace

Keyword keywordFor(std::string_view word)
{
    // A linear scan ignoring case; a word matching no entry falls through to None.
    for (const auto& [name, keyword] : keywords) {
        if (equalsIgnoringCase(name, word))
            return keyword;
    }
    return Keyword::None;
}

std::string_view keywordText(Keyword keyword)
{
    for (std::size_t i = 0; i < keywords.size(); ++i) {
        if (keywords[i].second == keyword)
            return upperNames[i];
    }
    // Keyword::None has no entry, so it yields an empty view.
    return {};
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // Strings of different lengths never match. Equal lengths are compared byte by byte after
    // tolower.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace pellmor::jetsql
