// query FILE [--table T] [--type TEXT] [--konf FILE]: an auditor's cross-tab
// query file tried the way the cross-tab dialogs run it, without starting the
// program: the template read and expanded as the dialog does, every statement
// shown as the engine gets it, then the start of the result, on the database
// of the program's konf.ini (or the one given). Whatever the text changes in
// the database is undone, so trying a file is always harmless.
#include "Commands.h"
#include "DatabaseOpen.h"
#include "KonfLocation.h"
#include "Output.h"
#include "QueryArguments.h"
#include "QueryTextLines.h"
#include "ResultTable.h"

#include "config/ProfileFile.h"
#include "config/Settings.h"
#include "crosstab/QueryTemplate.h"
#include "crosstab/ReplacePlaceholders.h"
#include "data/Connection.h"
#include "data/StatementRun.h"
#include "engines/DbError.h"
#include "engines/ValueText.h"
#include "jetsql/SqlText.h"

#include <optional>

namespace pellmor::konf {
namespace {

constexpr int kRowsShown = 20;

void writeError(const std::string& text)
{
    // What stdout holds so far comes first, so a terminal shows both in order.
    std::fflush(stdout);
    writeLine(stderr, "pellmor-konf: " + text);
}

// The text with the reader's line breaks as a terminal's; the break the
// template ended with gives no empty line.
void printText(std::string_view text)
{
    std::vector<std::string_view> lines = readerLines(text);
    if (lines.size() > 1 && lines.back().empty())
        lines.pop_back();
    for (std::string_view line : lines)
        writeLine(stdout, line);
}

// Names what each placeholder of the template became, in the form inserted.
std::string queryHeading(std::string_view templateText, const std::string& table, const std::string& type)
{
    std::string placeholders;
    if (crosstab::namesTheDataTable(templateText))
        placeholders += "# = " + pellmor::jetsql::sqlTableName(table);
    if (templateText.find('@') != std::string_view::npos)
        placeholders += (placeholders.empty() ? "" : ", ") + std::string("@ = ") + type;
    return "-- Query text" + (placeholders.empty() ? std::string() : " (" + placeholders + ")");
}

void reportUnreadableText(const data::QueryTextError& error, std::string_view text)
{
    writeError(error.what());
    const std::vector<std::string_view> lines = readerLines(text);
    const std::size_t index = static_cast<std::size_t>(error.line() - 1);
    const std::string_view line = error.line() >= 1 && index < lines.size() ? lines[index] : std::string_view();
    writeLine(stderr, line);
    writeLine(stderr, caretLine(line, error.column()));
}

// Runs the text, printing each statement before the engine gets it, then
// the result. Returns the exit code.
int runAndPrint(data::Engine& engine, const std::string& text)
{
    int sent = 0;
    const auto onSend = [&sent](const std::string& sql) {
        writeLine(stdout, "-- Statement " + std::to_string(++sent) + " sent to the engine");
        printText(sql);
        std::fflush(stdout);
    };
    try {
        const std::unique_ptr<data::Snapshot> result = data::runJetStatement(engine, text, kRowsShown, onSend);
        if (!result) {
            writeLine(stdout, "-- The statement returns no rows; what it changed is undone.");
            return 0;
        }
        writeLine(stdout, "-- Result");
        printResult(stdout, *result);
        return 0;
    } catch (const data::QueryTextError& error) {
        reportUnreadableText(error, text);
    } catch (const data::DbError& error) {
        writeError("the engine refused statement " + std::to_string(sent) + ": " + error.what() + " [engine code "
                   + std::to_string(error.engineCode()) + "]");
    }
    return 1;
}

// The run happens in a unit of work that is always rolled back: an auditor's
// file may hold a DROP or CREATE, and trying it must leave the shared
// database as it was.
int runUndone(data::Engine& engine, const std::string& text)
{
    engine.beginBatch();
    const int exitCode = runAndPrint(engine, text);
    try {
        engine.rollbackBatch();
    } catch (const data::DbError& error) {
        writeError(std::string("what the text changed could not be undone: ") + error.what());
        return 1;
    }
    return exitCode;
}

} // namespace

int runQuery(const std::vector<std::string>& words, const ProgramKonf& programKonf)
{
    const QueryArguments arguments = parseQueryArguments(words);
    // The dialog's reader puts a fallback query in place of a file it cannot
    // read; someone trying a file wants to hear that it could not be read.
    if (const std::optional<std::string> why = whyUnreadable(arguments.file)) {
        writeError("the query file \"" + arguments.file.string() + "\" " + *why + ".");
        return 1;
    }
    const KonfLocation konf = konfLocation(arguments.konfFile, programKonf);
    const std::filesystem::path& konfFile = konf.file;
    if (const std::optional<std::string> why = whyUnreadable(konfFile)) {
        writeError(unreadableKonfText(konf, *why));
        return 1;
    }
    const std::string templateText = crosstab::loadQueryTemplate(arguments.file);
    // The dialogs take the table the auditor selected in the check dialog;
    // without the program there is no selection to fall back on.
    // A "#" that opens a date (#1/15/2024#) is the date's own.
    if (!arguments.table && crosstab::namesTheDataTable(templateText))
        throw ArgumentError("the query text holds \"#\", the data table: name it with --table TABLE");

    const config::SettingsRead read = config::readSettings(config::ProfileFile::load(konfFile));
    const std::string table = arguments.table.value_or(std::string());
    const std::string type = arguments.type.value_or(read.settings.checkTypeText);
    const std::string text = crosstab::ReplacePlaceholders(templateText, type, table);
    writeLine(stdout, queryHeading(templateText, table, type));
    printText(text);

    if (const std::optional<std::string> failure = config::configurationFailure(read)) {
        writeError(konfFile.string() + ": " + terminalText(*failure));
        return 1;
    }
    // The value formats the program sets when it starts, so dates read as
    // the dialogs' grids show them.
    data::setShortDateFormat(data::kProgramShortDateFormat);
    data::setDateSeparator(read.settings.dateSeparator);
    data::Connection connection;
    if (const std::optional<OpenFailure> failure = openDatabase(connection, read.settings)) {
        if (failure->settingsRefused)
            writeError("the connection refused the settings of " + konfFile.string() + ": " + failure->reason);
        else
            writeError(failure->message + "\nReason: " + failure->reason);
        return 1;
    }
    return runUndone(connection.engine(), text);
}

} // namespace pellmor::konf
