// A name a query writes that the database holds no column, table or saved
// query of. The engines word their own errors for it ("no such column:
// Qty Sold", "column "qty sold" does not exist"); the auditor reads one
// message that names the name as a query writes it:
//   no column, table or saved query named [Qty Sold]
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pellmor::data {

inline std::string unknownNameMessage(std::string_view name)
{
    return "no column, table or saved query named [" + std::string(name) + "]";
}

// The name in an engine's message of that kind, between prefix and suffix,
// its quotation marks taken off; nullopt for any other message.
inline std::optional<std::string> nameBetween(std::string_view message, std::string_view prefix,
                                              std::string_view suffix)
{
    if (message.size() < prefix.size() + suffix.size() || message.substr(0, prefix.size()) != prefix
        || message.substr(message.size() - suffix.size()) != suffix)
        return std::nullopt;
    std::string_view name = message.substr(prefix.size(), message.size() - prefix.size() - suffix.size());
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        name = name.substr(1, name.size() - 2);
    if (name.empty())
        return std::nullopt;
    return std::string(name);
}

} // namespace pellmor::data
