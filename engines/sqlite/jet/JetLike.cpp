// LIKE as Jet matches through the provider the auditors' queries were written
// for: % any run, _ one character (* and ? are plain characters), ignoring
// case in every alphabet ('Zähler' LIKE 'ZÄH%'). SQLite's own LIKE folds
// only A-Z. The program's indexes are case-sensitive, which SQLite's LIKE
// could not use either, so replacing it costs no index.
#include "engines/sqlite/jet/JetArgs.h"
#include "engines/sqlite/jet/JetCaseFold.h"

#include <sqlite3.h>

#include <string>
#include <vector>

namespace pellmor::data::jet::detail {
namespace {

constexpr char32_t kAnyRun = 0xFFFFFFFF;
constexpr char32_t kOneChar = 0xFFFFFFFE;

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

// The pattern with its wildcards as markers; an escaped character is plain.
std::u32string compiledPattern(sqlite3_value* pattern, char32_t escape)
{
    const std::u32string text = foldedText(pattern);
    std::u32string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (escape && text[i] == escape && i + 1 < text.size())
            out.push_back(text[++i]);
        else if (text[i] == '%')
            out.push_back(kAnyRun);
        else if (text[i] == '_')
            out.push_back(kOneChar);
        else
            out.push_back(text[i]);
    }
    return out;
}

// Wildcard matching with one backtrack point: the last % seen takes one
// more character each time the rest fails.
bool matches(const std::u32string& pattern, const std::u32string& value)
{
    std::size_t p = 0;
    std::size_t v = 0;
    std::size_t star = std::u32string::npos;
    std::size_t mark = 0;
    while (v < value.size()) {
        if (p < pattern.size() && pattern[p] == kAnyRun) {
            star = p++;
            mark = v;
        } else if (p < pattern.size() && (pattern[p] == kOneChar || pattern[p] == value[v])) {
            ++p;
            ++v;
        } else if (star != std::u32string::npos) {
            p = star + 1;
            v = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == kAnyRun)
        ++p;
    return p == pattern.size();
}

void freePattern(void* pattern) { delete static_cast<std::u32string*>(pattern); }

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
    auto* pattern = static_cast<std::u32string*>(sqlite3_get_auxdata(context, 0));
    if (!pattern) {
        pattern = new std::u32string(compiledPattern(argv[0], escape));
        sqlite3_set_auxdata(context, 0, pattern, freePattern);
        pattern = static_cast<std::u32string*>(sqlite3_get_auxdata(context, 0));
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
