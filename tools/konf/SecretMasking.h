// Hiding the password when pellmor-konf shows a connection string or a
// message that may quote one.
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
// An empty value stays empty, so the reader can see that none is set. A
// password that holds ";" unquoted breaks into pieces without "="; those
// after a password pair go into its mask: "Password=ab;cd;Port=1" is shown
// as "Password=********;Port=1".
std::string maskPasswordValues(std::string_view connectionString);

// A message of the engine or of the connection-string reader with every
// password of the settings, and every piece of one written unquoted between
// ";", replaced by kMask, when it has four characters or more: neither is
// known to quote a password, and this keeps it so should a later libpq begin to.
std::string maskPasswordsIn(std::string_view message, const config::Settings& settings);

} // namespace pellmor::konf
