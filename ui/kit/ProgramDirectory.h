// The directory of the running program, where konf.ini, konf1.txt and
// konf2.txt lie.
#pragma once

#include <filesystem>

namespace pellmor::ui {

std::filesystem::path programDirectory();
// Tests point the program at a directory of their own.
void setProgramDirectory(std::filesystem::path directory);

} // namespace pellmor::ui
