// show [FILE | --konf FILE]: what the program makes of a konf.ini at start (by
// default the one it reads itself), step by step as it does it: the settings,
// the checks on them, then the open of the database with one retry. It ends
// where the program would end, with the program's own message, so an
// administrator can try a file before a user does.
// On a PostgreSQL server it goes on to the rights of the configured role,
// which the program would otherwise meet only at the first check.
#include "Commands.h"
#include "DatabaseOpen.h"
#include "KonfLocation.h"
#include "KonfPermissions.h"
#include "Output.h"
#include "PostgresRights.h"
#include "PostgresRightsReport.h"
#include "SecretMasking.h"

#include "config/ProfileFile.h"
#include "config/Settings.h"
#include "engines/Engine.h"

#include <exception>
#include <optional>
#include <string>
#include <vector>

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

std::optional<std::filesystem::path> givenKonf(const std::vector<std::string>& words)
{
    std::optional<std::filesystem::path> given;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] == "--konf")
            takeKonfOption(given, words, i);
        else if (words[i].starts_with("--"))
            throw ArgumentError("unknown option \"" + words[i] + "\" for show");
        else
            takeKonfWord(given, words[i], "show");
    }
    return given;
}

} // namespace

int runShow(const std::vector<std::string>& arguments, const ProgramKonf& programKonf)
{
    const KonfLocation konf = konfLocation(givenKonf(arguments), programKonf);
    const config::SettingsRead read = config::readSettings(config::ProfileFile::load(konf.file));
    if (const std::optional<std::string> failure = config::configurationFailure(read)) {
        // The program's own message first, as it would show it; then, when
        // the file was not there to be read, which file that was.
        writeLine(stdout, terminalText(*failure));
        if (const std::optional<std::string> why = whyUnreadable(konf.file)) {
            std::fflush(stdout);
            writeLine(stderr, "pellmor-konf: " + unreadableKonfText(konf, *why));
        }
        return 1;
    }
    const config::Settings& settings = read.settings;
    printSettings(settings);
    if (const std::optional<std::string> warning = readableByOthersWarning(konf.file, settings)) {
        std::fflush(stdout);
        writeLine(stderr, "pellmor-konf: " + *warning);
    }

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
    std::vector<std::string> tableNames;
    try {
        tableNames = connection.tableNames();
        writeLine(stdout, "Tables: " + std::to_string(tableNames.size()));
    } catch (const std::exception& error) {
        writeLine(stdout, "Tables: cannot be listed: " + maskPasswordsIn(error.what(), settings));
        return 1;
    }
    if (connection.engine().kind() != data::EngineKind::Postgres)
        return 0;
    try {
        return printPostgresRights(readPostgresRights(connection.engine(), tableNames)) ? 0 : 1;
    } catch (const std::exception& error) {
        writeLine(stdout, "Rights: cannot be read: " + maskPasswordsIn(error.what(), settings));
        return 1;
    }
}

} // namespace pellmor::konf
