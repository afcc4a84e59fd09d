// The command line of pellmor-demo-db:
//   pellmor-demo-db [--readings N] [--seed S] [--scratch] [--force] FILE
//   pellmor-demo-db --setup DIR [--readings N] [--seed S] [--scratch]
#pragma once

#include "DemoDatabase.h"

#include <filesystem>
#include <string>
#include <vector>

namespace pellmor::demo {

struct Options {
    enum class Mode { Write, Setup, Help };
    Mode mode = Mode::Write;
    DemoOptions demo;
    bool force = false;
    std::filesystem::path target; // FILE, or DIR with --setup
};

// Set error on a usage error; options are meaningful only when it is empty.
struct ParsedOptions {
    Options options;
    std::string error;
};

// The arguments after the program name.
ParsedOptions parseOptions(const std::vector<std::string>& args);

std::string usageText();

inline constexpr std::int64_t kMaxReadings = 100'000'000;

} // namespace pellmor::demo
