// The commands of pellmor-konf. Each takes the arguments after its name,
// already counted by main, prints its result and returns the exit code.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pellmor::konf {

// get FILE SECTION KEY [DEFAULT]
int runGet(const std::vector<std::string>& arguments);
// show [FILE]; defaultFile is konf.ini beside the executable.
int runShow(const std::vector<std::string>& arguments, const std::filesystem::path& defaultFile);
// scramble TEXT
int runScramble(const std::vector<std::string>& arguments);
// set-password FILE
int runSetPassword(const std::vector<std::string>& arguments);

} // namespace pellmor::konf
