// Hiding the password when pellmor-konf shows a connection string.
#pragma once

#include "config/Settings.h"

#include <string>
#include <string_view>

namespace pellmor::konf {

inline constexpr std::string_view kMask = "********";

// The connection string of the settings with the unscrambled UIPWD piece
// replaced by kMask, and so is every password value written elsewhere in it.
std::string maskedConnectionString(const config::Settings& settings);

// Replaces the value of every "Password", "...Password" or "PWD" pair:
//   Provider=SQLite;User ID=a;Jet OLEDB:Database Password='x;y'
// becomes
//   Provider=SQLite;User ID=a;Jet OLEDB:Database Password=********
// An empty value stays empty, so the reader can see that none is set.
std::string maskPasswordValues(std::string_view connectionString);

} // namespace pellmor::konf
