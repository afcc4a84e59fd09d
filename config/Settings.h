// The settings the program takes from konf.ini at start: the date separator,
// the preset meter-reading type and the pieces of the connection string.
#pragma once

#include "config/ProfileFile.h"

#include <optional>
#include <string>

namespace pellmor::config {

struct Settings {
    std::string dateSeparatorText = ".";
    char dateSeparator = '.';
    std::string checkTypeText;
    std::string checkTypeCode;
    std::string providerText; // "Provider=" and the configured provider
    std::string driver, extend1, pfad, uid, uipwd /* unscrambled */;
    // providerText + driver + extend1 + pfad + uid + uipwd, with nothing between;
    // when uid ends with an open pair ("…;Password="), uipwd is its value in
    // double quotes, a quote inside doubled.
    std::string connectionString;
};

struct SettingsRead {
    Settings settings;
    // The [Provider] key was missing or "Fehler"; the keys after it were not read.
    bool providerMissing = false;
};

// Reads the nine keys in their fixed order and assembles the connection string.
SettingsRead readSettings(const ProfileFile& profile);

// The database password as readSettings takes it: [UIPWD] UIPWD= unscrambled
// (the plain or the hex stored form, see Scramble.h), empty when the key is
// missing or holds "Fehler".
std::string readPassword(const ProfileFile& profile);

// The start-up message the program ends with when the configuration cannot
// give a connection, nullopt when it can.
std::optional<std::string> configurationFailure(const SettingsRead& read);

} // namespace pellmor::config
