// Telling an Access database file (Jet or ACE) by its first page, so that a
// konf.ini that still names the Access file itself, as it did on Windows,
// leads the user to the import instead of a bare failure.
#pragma once

#include <filesystem>
#include <string>

namespace pellmor::data {

// Whether the file begins as an Access database does ("Standard Jet DB" or
// "Standard ACE DB" after the first four bytes).
bool isAccessDatabaseFile(const std::filesystem::path& file);
// Whether the name ends in .mdb or .accdb, in any letter case.
bool hasAccessFileName(const std::filesystem::path& file);

// The line that tells the user what to do with such a file (or with a missing
// file whose name ends in .mdb or .accdb).
std::string accessImportHint(const std::filesystem::path& file);

} // namespace pellmor::data
