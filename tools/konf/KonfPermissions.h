// The file-mode check on a konf.ini that holds a database password: the
// stored form is only scrambled, so whoever may read the file may know the
// password.
#pragma once

#include "config/Settings.h"

#include <filesystem>
#include <optional>
#include <string>

namespace pellmor::konf {

// The warning for a file holding a password (stored in [UIPWD] or written
// into a piece of the connection string) that its group or others may read;
// nullopt when there is none to give. For a file of mode 644:
//   warning: /etc/pellmor/konf.ini holds a database password and can be read by others
//   than its owner (mode 644); make it readable by its owner alone: chmod 600 /etc/pellmor/konf.ini
std::optional<std::string> readableByOthersWarning(const std::filesystem::path& konf,
                                                   const config::Settings& settings);

} // namespace pellmor::konf
