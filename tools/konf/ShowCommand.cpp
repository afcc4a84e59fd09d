// show [FILE]: what the program makes of a konf.ini at start, step by step
// as it does it: the settings, the checks on them, then the open of the
// database with one retry. It ends where the program would end, with the
// program's own message, so an administrator can try a file before a user does.
#include "Commands.h"
#include "Output.h"
#include "SecretMasking.h"

#include "config/ProfileFile.h"
#include "config/Settings.h"
#include "config/StartupMessages.h"
#include "data/Connection.h"
#include "data/DbError.h"

#include <exception>
#include <optional>

namespace pellmor::konf {
namespace {

// The messages end with "\n\r" (one also breaks its line with it), written
// for a Windows message box; a terminal wants plain line feeds and no trailing blank.
std::string terminalText(std::string_view message)
{
    std::string out;
    for (std::size_t i = 0; i < message.size(); ++i) {
        out += message[i];
        if (message[i] == '\n' && i + 1 < message.size() && message[i + 1] == '\r')
            ++i;
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
        out.pop_back();
    return out;
}

void printSettings(const config::Settings& settings)
{
    writeLine(stdout, "Date separator: " + settings.dateSeparatorText);
    writeLine(stdout, "CheckTypeText: " + settings.checkTypeText);
    writeLine(stdout, "CheckTypeCode: " + settings.checkTypeCode);
    writeLine(stdout, "Provider: " + settings.providerText);
    writeLine(stdout, "Connection string: " + maskedConnectionString(settings));
}

const char* messageOfKind(data::ErrorKind kind)
{
    switch (kind) {
    case data::ErrorKind::Database:
        return messages::kDatabaseFailure;
    case data::ErrorKind::InputOutput:
        return messages::kInputOutputFailure;
    case data::ErrorKind::Other:
        break;
    }
    return messages::kConnectionFailure;
}

struct OpenFailure {
    const char* message;
    std::string reason;
};

// A failed open is tried once more at once, as the program does; only the
// second failure decides the message.
std::optional<OpenFailure> openWithRetry(data::Connection& connection)
{
    try {
        connection.open();
        return std::nullopt;
    } catch (const std::exception&) {
    }
    try {
        connection.setConnected(true);
        return std::nullopt;
    } catch (const data::DbError& error) {
        return OpenFailure{messageOfKind(error.kind()), error.what()};
    } catch (const std::exception& error) {
        return OpenFailure{messages::kConnectionFailure, error.what()};
    }
}

} // namespace

int runShow(const std::vector<std::string>& arguments, const std::filesystem::path& defaultFile)
{
    const std::filesystem::path file = arguments.empty() ? defaultFile : std::filesystem::path(arguments[0]);
    const config::SettingsRead read = config::readSettings(config::ProfileFile::load(file));
    if (const std::optional<std::string> failure = config::configurationFailure(read)) {
        writeLine(stdout, terminalText(*failure));
        return 1;
    }
    const config::Settings& settings = read.settings;
    printSettings(settings);

    data::Connection connection;
    try {
        connection.setConnectionString(settings.connectionString);
        connection.setProvider(settings.providerText);
    } catch (const std::exception& error) {
        // The program ends here without any message.
        writeLine(stdout, std::string("Database: the connection refused its settings, the program would end "
                                      "without a message: ")
                              + error.what());
        return 1;
    }
    if (const std::optional<OpenFailure> failure = openWithRetry(connection)) {
        writeLine(stdout, terminalText(failure->message));
        writeLine(stdout, "Reason: " + failure->reason);
        return 1;
    }
    writeLine(stdout, "Database: opened");
    try {
        writeLine(stdout, "Tables: " + std::to_string(connection.tableNames().size()));
    } catch (const std::exception& error) {
        writeLine(stdout, std::string("Tables: cannot be listed: ") + error.what());
        return 1;
    }
    return 0;
}

} // namespace pellmor::konf
