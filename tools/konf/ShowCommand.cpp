// show [FILE]: what the program makes of a konf.ini at start, step by step
// as it does it: the settings, the checks on them, then the open of the
// database with one retry. It ends where the program would end, with the
// program's own message, so an administrator can try a file before a user does.
#include "Commands.h"
#include "DatabaseOpen.h"
#include "Output.h"
#include "SecretMasking.h"

#include "config/ProfileFile.h"
#include "config/Settings.h"

#include <exception>
#include <optional>

namespace pellmor::konf {
namespace {

void printSettings(const config::Settings& settings)
{
    writeLine(stdout, "Date separator: " + settings.dateSeparatorText);
    writeLine(stdout, "CheckTypeText: " + settings.checkTypeText);
    writeLine(stdout, "CheckTypeCode: " + settings.checkTypeCode);
    writeLine(stdout, "Provider: " + settings.providerText);
    writeLine(stdout, "Connection string: " + maskedConnectionString(settings));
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
    if (const std::optional<OpenFailure> failure = openDatabase(connection, settings)) {
        if (failure->settingsRefused) {
            // The program ends here without any message.
            writeLine(stdout, "Database: the connection refused its settings, the program would end without a "
                              "message: " + failure->reason);
        } else {
            writeLine(stdout, failure->message);
            writeLine(stdout, "Reason: " + failure->reason);
        }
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
