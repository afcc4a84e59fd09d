// Opening the database of a konf.ini the way the program does at start, for
// the commands that go as far as the database (show, query): the connection
// given the settings, then opened with one retry. A failure carries the
// program's own message, so the tool says what a user would see.
#pragma once

#include "config/Settings.h"
#include "data/Connection.h"

#include <optional>
#include <string>
#include <string_view>

namespace pellmor::konf {

struct OpenFailure {
    // The connection refused the settings themselves; the program ends there
    // without any message, so message is empty.
    bool settingsRefused = false;
    std::string message; // the program's message, in terminal form
    std::string reason;  // the engine's reason, every password in it masked
};

// The program's messages are written for a Windows message box ("\n\r" line
// breaks, trailing blanks); this is the form a terminal wants.
std::string terminalText(std::string_view message);

// nullopt when the connection is open.
std::optional<OpenFailure> openDatabase(data::Connection& connection, const config::Settings& settings);

} // namespace pellmor::konf
