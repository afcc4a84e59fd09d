// The words after "query": the query file and the two optional values that
// stand for the dialog's choices, the data table and the reading-type text.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pellmor::konf {

struct QueryArguments {
    std::filesystem::path file;
    std::optional<std::string> table; // UTF-8, as the engine lists table names
    std::optional<std::string> type;  // UTF-8, as konf.ini's reader gives it
};

// FILE, --table T and --type TEXT in any order, each at most once. Throws
// ArgumentError for anything else.
QueryArguments parseQueryArguments(const std::vector<std::string>& words);

} // namespace pellmor::konf
