// The configuration that goes with a database: konf.ini naming it, and the
// two query templates. Written by the demo generator's --setup and by the
// import's --setup, never over files that exist.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pellmor::demo {

// konf.ini for the database file at the given absolute path.
std::string konfIniFor(const std::filesystem::path& database);

// Creates the directory when needed and in it whatever of konf.ini (naming the
// database), konf1.txt and konf2.txt is missing. Returns the files created.
std::vector<std::filesystem::path> writeKonfFiles(const std::filesystem::path& dir,
                                                  const std::filesystem::path& database);

} // namespace pellmor::demo
