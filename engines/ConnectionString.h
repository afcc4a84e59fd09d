// Parsing of connection strings: `key=value` pairs separated by ";", keys
// compared without regard to case, values optionally in double or single
// quotes (a doubled quote inside stands for one). Example:
//   Provider=SQLite;Data Source="/srv/audit/billing.db"
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pellmor::data {

class ConnectionString {
public:
    // Throws DbError (kind Other) on an unterminated quote or a pair without "=".
    static ConnectionString parse(std::string_view text);

    std::optional<std::string> value(std::string_view key) const;

private:
    std::map<std::string, std::string> values_; // keys folded to lower case
};

// "Provider=SQLite" → "SQLite"; the prefix is compared without regard to case.
std::string providerName(std::string_view providerText);

} // namespace pellmor::data
