// history [FILE] [--since DATE] [--user U] [--action A] [--outcome O] [--csv],
// history [FILE] --verify ID, history [FILE] --verify-chain [--head ID:HASH]
// and history [FILE] --head: the audit
// trail of the database that a konf.ini names (FILE or --konf FILE as for
// show, by default the one the program reads), listed for the working
// papers, one entry's query run again to show whether today's data still
// gives the rows recorded, or the chain of its entries recomputed.
#include "Commands.h"
#include "DatabaseOpen.h"
#include "HistoryArguments.h"
#include "KonfLocation.h"
#include "Output.h"
#include "TrailChainCheck.h"
#include "TrailListing.h"
#include "TrailReading.h"
#include "TrailVerify.h"

#include "config/ProfileFile.h"
#include "config/Settings.h"
#include "data/Connection.h"

#include <cstdio>
#include <optional>

namespace pellmor::konf {
namespace {

constexpr const char* kEmptyTrail = "The audit trail is empty: no step has been recorded in this database.";

void writeError(const std::string& text)
{
    std::fflush(stdout);
    writeLine(stderr, "pellmor-konf: " + text);
}

// --since's time (milliseconds) in the server's form, with microseconds.
std::string withMicroseconds(std::string time)
{
    if (time.ends_with("Z"))
        time.insert(time.size() - 1, "000");
    return time;
}

// On a server the filters go by its own time and role, which no desktop sets.
Trail selected(const Trail& trail, const HistoryArguments& arguments)
{
    const bool server = trail.fromServer();
    Trail kept = trail;
    if (arguments.since)
        kept = server ? kept.whereFrom(kServerUtcTime, withMicroseconds(*arguments.since))
                      : kept.whereFrom("UTC_TIME", *arguments.since);
    if (arguments.user)
        kept = kept.where(server ? "DB_ROLE" : "OS_USER", *arguments.user);
    if (arguments.action)
        kept = kept.where("ACTION", *arguments.action);
    // An entry written before outcomes were kept has none, and matches neither.
    if (arguments.outcome)
        kept = kept.where("OUTCOME", *arguments.outcome);
    return kept;
}

int list(data::Engine& engine, const HistoryArguments& arguments)
{
    // A database file gets the table with its first step; a server has it
    // from the first connect on. Either way no entry means the same.
    const Trail trail = trailExists(engine) ? readTrail(engine) : Trail();
    if (trail.size() == 0) {
        // CSV output usually goes into a file for the working papers; the
        // sentence would only spoil it, so there it goes to the terminal.
        writeLine(arguments.csv ? stderr : stdout, kEmptyTrail);
        return 0;
    }
    const Trail shown = selected(trail, arguments);
    if (arguments.csv)
        printTrailCsv(stdout, shown);
    else if (shown.size() == 0)
        writeLine(stdout, "No entry of the audit trail (" + std::to_string(trail.size()) + " in all) matches.");
    else
        printTrailTable(stdout, shown);
    // Output sent to a full disk must not pass for a complete listing.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        writeError("the listing could not be written completely");
        return 1;
    }
    return 0;
}

int verify(data::Engine& engine, long long id, int seconds)
{
    const Trail entry = trailExists(engine) ? readTrailEntry(engine, id) : Trail();
    if (entry.size() == 0) {
        writeError("the audit trail of this database has no entry " + std::to_string(id) + ".");
        return 2;
    }
    return verifyTrailEntry(engine, entry, id, seconds);
}

int verifyChain(data::Engine& engine, const std::optional<TrailHead>& head)
{
    const std::optional<long long> start = readChainStart(engine);
    const bool exists = trailExists(engine);
    // A trail dropped as a whole is no empty trail when its start or its
    // head was recorded.
    if (!exists && !start && !head) {
        writeLine(stdout, kEmptyTrail);
        return 0;
    }
    return verifyTrailChain(stdout, exists ? readTrail(engine) : Trail(), start, head);
}

int printHead(data::Engine& engine)
{
    const Trail trail = trailExists(engine) ? readTrail(engine) : Trail();
    if (trail.size() == 0) {
        writeLine(stdout, kEmptyTrail);
        return 0;
    }
    return printTrailHead(stdout, trail);
}

} // namespace

int runHistory(const std::vector<std::string>& words, const ProgramKonf& programKonf)
{
    const HistoryArguments arguments = parseHistoryArguments(words);
    const KonfLocation konf = konfLocation(arguments.konfFile, programKonf);
    const std::filesystem::path& file = konf.file;
    if (const std::optional<std::string> why = whyUnreadable(file)) {
        writeError(unreadableKonfText(konf, *why));
        return 1;
    }
    const config::SettingsRead read = config::readSettings(config::ProfileFile::load(file));
    if (const std::optional<std::string> failure = config::configurationFailure(read)) {
        writeError(file.string() + ": " + terminalText(*failure));
        return 1;
    }
    data::Connection connection;
    if (const std::optional<OpenFailure> failure = openDatabase(connection, read.settings)) {
        if (failure->settingsRefused)
            writeError("the connection refused the settings of " + file.string() + ": " + failure->reason);
        else
            writeError(failure->message + "\nReason: " + failure->reason);
        return 1;
    }
    if (arguments.verifyId)
        return verify(connection.engine(), *arguments.verifyId, arguments.verifySeconds);
    if (arguments.verifyChain)
        return verifyChain(connection.engine(), arguments.head);
    if (arguments.printHead)
        return printHead(connection.engine());
    return list(connection.engine(), arguments);
}

} // namespace pellmor::konf
