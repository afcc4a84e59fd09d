// The command line of pellmor-import.
#pragma once

#include "tools/import/TargetDatabase.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace pellmor::importing {

struct ImportOptions {
    enum class Kind { Access, Csv } kind = Kind::Access;
    std::filesystem::path file;
    std::vector<std::string> tables; // access: the tables to import (all when empty); csv: the one name
    std::optional<std::filesystem::path> into;
    std::optional<std::filesystem::path> konf; // the konf.ini naming the database or server, instead of --into
    std::optional<std::filesystem::path> setup;
    Layout layout = Layout::Plain;
    std::string separator; // csv: as given ("", ";", ",", "tab")
    std::string encoding;  // csv: as given ("", "utf-8", "windows-1252")
    std::string charset;   // access: the code page of a Jet 3 file's text, as iconv names it ("GBK")
    std::vector<std::pair<std::string, std::string>> columnTypes; // csv: --column NAME=TYPE, as given
    bool dryRun = false; // the tables and their columns' types, nothing written
    bool quiet = false;
    bool help = false; // --help or -h: the usage on standard output, nothing else
};

// Wrong use of the command line: the tool prints the message and its usage and ends with code 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// --help (or -h) in place of the command, or among its options, asks for the
// usage alone; a value that reads "--help" stays the value ("--table --help").
ImportOptions parseImportOptions(const std::vector<std::string>& arguments);

extern const char* const kImportUsage;

} // namespace pellmor::importing
