/*
 * Splits a connection string into a map of lower-cased keys and trimmed or unquoted values, and
 * strips an optional provider= prefix from a provider text. parse walks the text piece by piece,
 * each ending at a semicolon; blank pieces are skipped, and every malformed piece throws DbError
 * of kind Other through fail. value folds its key the same way, so lookups ignore case.
 */
#include "engines/ConnectionString.h"

#include "engines/DbError.h"

#include <algorithm>
#include <cctype>

namespace pellmor::data {
namespace {

std::string lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view trim(std::string_view text)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

[[noreturn]] void fail(const std::string& why)
{
    throw DbError(ErrorKind::Other, 0, "Invalid connection string: " + why);
}

// A quoted value runs to its closing quote; a doubled quote inside stands for
// one: Data Source="C:\a ""b"".db" names the file C:\a "b".db.
std::string readQuoted(std::string_view text, std::size_t& pos)
{
    // pos points at the opening quote on entry and just past the closing one on return; the
    // opening character decides which quote closes.
    const char quote = text[pos++];
    std::string value;
    while (true) {
        if (pos >= text.size())
            fail("a quoted value is not closed");
        const char c = text[pos++];
        if (c != quote) {
            value += c;
            continue;
        }
        // A quote followed by the same quote is one escaped quote: 'it''s' gives it's.
        if (pos < text.size() && text[pos] == quote) {
            value += quote;
            ++pos;
            continue;
        }
        return value;
    }
}

// A piece without "=" is named by the pair before it, never by its own text:
// that text is most often the rest of a password cut at its ";".
[[noreturn]] void failPieceWithoutValue(const std::string& previousKey)
{
    fail(previousKey.empty() ? std::string("the text begins with a piece without \"=\"")
                             : "a piece without \"=\" follows the value of " + previousKey);
}

} // namespace

ConnectionString ConnectionString::parse(std::string_view text)
{
    ConnectionString result;
    std::string previousKey; // as written, for messages
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t equals = text.find('=', pos);
        const std::size_t semicolon = text.find(';', pos);
        // A semicolon before any equals sign ends a piece without a pair: blank ones, as in
        // x=1;;y=2 or a trailing ;, are skipped, others fail.
        if (semicolon != std::string_view::npos && (equals == std::string_view::npos || semicolon < equals)) {
            if (!trim(text.substr(pos, semicolon - pos)).empty())
                failPieceWithoutValue(previousKey);
            pos = semicolon + 1;
            continue;
        }
        // No equals sign is left: trailing blanks end the parse, any other text fails.
        if (equals == std::string_view::npos) {
            if (!trim(text.substr(pos)).empty())
                failPieceWithoutValue(previousKey);
            break;
        }
        previousKey = std::string(trim(text.substr(pos, equals - pos)));
        const std::string key = lower(previousKey);
        if (key.empty())
            fail("a value without a name");
        pos = equals + 1;
        // Only spaces and tabs are skipped here, so a quote after them still opens a quoted value.
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
            ++pos;
        std::string value;
        if (pos < text.size() && (text[pos] == '"' || text[pos] == '\'')) {
            value = readQuoted(text, pos);
            const std::size_t end = text.find(';', pos);
            // Between the closing quote and the next semicolon only blanks may stand: "a" ;
            // passes, "a"b fails.
            if (!trim(text.substr(pos, end == std::string_view::npos ? end : end - pos)).empty())
                fail("text after the closing quote of " + key);
            pos = end == std::string_view::npos ? text.size() : end + 1;
        } else {
            const std::size_t end = text.find(';', pos);
            value = std::string(trim(text.substr(pos, end == std::string_view::npos ? end : end - pos)));
            pos = end == std::string_view::npos ? text.size() : end + 1;
        }
        // try_emplace keeps the first value of a repeated key: in a=1;A=2 the key a stays 1.
        result.values_.try_emplace(key, std::move(value));
    }
    return result;
}

std::optional<std::string> ConnectionString::value(std::string_view key) const
{
    const auto it = values_.find(lower(key));
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

std::string providerName(std::string_view providerText)
{
    constexpr std::string_view prefix = "provider=";
    // The size is checked before substr so the prefix compare never runs short; Provider=SQLite
    // and provider= SQLite both give SQLite, while plain SQLite is only trimmed.
    if (providerText.size() >= prefix.size() && lower(providerText.substr(0, prefix.size())) == prefix)
        providerText.remove_prefix(prefix.size());
    return std::string(trim(providerText));
}

} // namespace pellmor::data
