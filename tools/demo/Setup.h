// The ready-to-run demo: the database with the configuration and the two
// query templates that go with it, in one directory.
#pragma once

#include "DemoDatabase.h"

#include <filesystem>
#include <string>
#include <vector>

namespace pellmor::demo {

inline constexpr const char* kDemoDatabaseName = "pellmor-demo.db";

// Creates the directory when needed and in it whatever of pellmor-demo.db,
// konf.ini, konf1.txt and konf2.txt is missing; existing files are never
// touched. Returns the files created, in that order.
std::vector<std::filesystem::path> setupDemo(const std::filesystem::path& dir, const DemoOptions& options);

// konf.ini for the database file at the given absolute path.
std::string demoKonfIni(const std::filesystem::path& database);

} // namespace pellmor::demo
