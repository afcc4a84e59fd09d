// Composing SQL texts: values go in single quotes with every inner quote
// doubled, so the installation O'Brien is sent as 'O''Brien'. Table names go
// in as they stand when they are plain identifiers, else in brackets, so that
// an imported table "eabl 2023" is sent as [eabl 2023].
#pragma once

#include <string>
#include <string_view>

namespace pellmor::jetsql {

inline std::string sqlQuoted(std::string_view value)
{
    std::string out = "'";
    for (char c : value) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

// A name in double quotes, inner ones doubled: "a ""b""".
inline std::string sqlQuotedIdentifier(std::string_view name)
{
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

// A plain identifier: a letter or "_", then letters, digits and "_" (ASCII).
inline bool isPlainIdentifier(std::string_view name)
{
    if (name.empty())
        return false;
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!letter(name.front()))
        return false;
    for (char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9'))
            return false;
    return true;
}

// A name in brackets, a "]" of the name doubled, as the reader takes it: [e]]x].
inline std::string sqlBracketedName(std::string_view name)
{
    std::string out(1, '[');
    for (const char c : name) {
        out += c;
        if (c == ']')
            out += ']';
    }
    return out += ']';
}

// The name as a query writes it: unchanged when plain (and when empty, so that
// a query without a table is still rejected by the engine, not by us), else in
// brackets.
inline std::string sqlTableName(std::string_view name)
{
    if (name.empty() || isPlainIdentifier(name))
        return std::string(name);
    return sqlBracketedName(name);
}

} // namespace pellmor::jetsql
