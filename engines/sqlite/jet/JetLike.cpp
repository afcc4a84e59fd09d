// LIKE as Jet matches through the provider the auditors' queries were written
// for: % any run, _ one character, [list] and [!list] one character in or not
// in the list (* and ? are plain characters; jetsql/LikePattern.h), ignoring
// case in every alphabet ('Zähler' LIKE 'ZÄH%', [A-F] as [a-f]). SQLite's own
// LIKE folds only A-Z and knows no lists. The program's indexes are
// case-sensitive, which SQLite's LIKE could not use either, so replacing it
// costs no index.
#include "engines/sqlite/jet/JetArgs.h"
#include "engines/sqlite/jet/JetCaseFold.h"
#include "jetsql/LikePattern.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pellmor::data::jet::detail {
namespace {

using jetsql::LikeStep;

std::u32string foldedText(sqlite3_value* value)
{
    const auto* text = sqlite3_value_text(value);
    const int size = sqlite3_value_bytes(value);
    std::u32string out;
    out.reserve(static_cast<std::size_t>(size));
    for (int at = 0; at < size;)
        out.push_back(folded(nextCodePoint(text, size, at)));
    return out;
}

// The pattern read with its case folded, so that a list's ranges are those
// of folded characters as the value's are; a range that then runs
// backwards is refused as Access refuses [Z-A].
std::vector<LikeStep> compiledPattern(sqlite3_value* pattern, char32_t escape)
{
    const std::vector<LikeStep> steps = jetsql::readLikePattern(foldedText(pattern), escape);
    if (const jetsql::LikeRange* backwards = jetsql::backwardsRange(steps))
        throw jetsql::LikePatternError(jetsql::backwardsRangeReason(*backwards));
    return steps;
}

bool stepMatches(const LikeStep& step, char32_t c)
{
    switch (step.kind) {
    case LikeStep::Kind::OneChar: return true;
    case LikeStep::Kind::Character: return step.character == c;
    case LikeStep::Kind::List:
        return std::any_of(step.ranges.begin(), step.ranges.end(),
                           [c](const jetsql::LikeRange& r) { return r.low <= c && c <= r.high; })
               != step.negated;
    case LikeStep::Kind::AnyRun: break;
    }
    return false;
}

// Wildcard matching with one backtrack point: the last % seen takes one
// more character each time the rest fails. Every other step takes exactly
// one character, which is what makes one backtrack point enough.
bool matches(const std::vector<LikeStep>& pattern, const std::u32string& value)
{
    std::size_t p = 0;
    std::size_t v = 0;
    std::size_t star = std::u32string::npos;
    std::size_t mark = 0;
    while (v < value.size()) {
        if (p < pattern.size() && pattern[p].kind == LikeStep::Kind::AnyRun) {
            star = p++;
            mark = v;
        } else if (p < pattern.size() && stepMatches(pattern[p], value[v])) {
            ++p;
            ++v;
        } else if (star != std::u32string::npos) {
            p = star + 1;
            v = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p].kind == LikeStep::Kind::AnyRun)
        ++p;
    return p == pattern.size();
}

void freePattern(void* pattern) { delete static_cast<std::vector<LikeStep>*>(pattern); }

// like(pattern, value [, escape]): SQLite's argument order for x LIKE y.
void like(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return sqlite3_result_null(context);
    char32_t escape = 0;
    if (argc == 3) {
        const std::u32string text = foldedText(argv[2]);
        if (text.size() != 1)
            return sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
        escape = text[0];
    }
    // The pattern is the same for every row of a statement: compiled once.
    auto* pattern = static_cast<std::vector<LikeStep>*>(sqlite3_get_auxdata(context, 0));
    if (!pattern) {
        try {
            pattern = new std::vector<LikeStep>(compiledPattern(argv[0], escape));
        } catch (const jetsql::LikePatternError& error) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
            const std::string message = jetsql::invalidLikePattern(text, error.what());
            return sqlite3_result_error(context, message.c_str(), -1);
        }
        sqlite3_set_auxdata(context, 0, pattern, freePattern);
        pattern = static_cast<std::vector<LikeStep>*>(sqlite3_get_auxdata(context, 0));
        if (!pattern)
            return sqlite3_result_error_nomem(context);
    }
    sqlite3_result_int(context, matches(*pattern, foldedText(argv[1])) ? 1 : 0);
}

} // namespace

void registerLike(sqlite3* db)
{
    for (int arguments : {2, 3})
        sqlite3_create_function(db, "like", arguments, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, like, nullptr,
                                nullptr);
}

} // namespace pellmor::data::jet::detail
