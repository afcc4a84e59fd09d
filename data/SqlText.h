// Composing SQL texts: values go in single quotes with every inner quote
// doubled, so the installation O'Brien is sent as 'O''Brien'.
#pragma once

#include <string>
#include <string_view>

namespace pellmor::data {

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

} // namespace pellmor::data
