// The words after "query": the query file, the two optional values that
// stand for the dialog's choices, the data table and the reading-type text,
// and the konf.ini whose database it runs on.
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
    std::optional<std::filesystem::path> konfFile;
};

// FILE, --table T, --type TEXT and --konf FILE in any order, each at most
// once. Throws ArgumentError for anything else.
QueryArguments parseQueryArguments(const std::vector<std::string>& words);

} // namespace pellmor::konf
