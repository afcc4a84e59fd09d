// pellmor-konf: the administrator's tool for konf.ini. It reads the file with
// the program's own reader, shows what the program would make of it,
// produces or sets the stored form of a database password, tries an
// auditor's cross-tab query file on the configured database, and lists or
// verifies the audit trail kept in that database.
#include "Commands.h"
#include "KonfLocation.h"
#include "Output.h"

#include "tools/demo/ProgramFolder.h"

#include <QCoreApplication>

#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Printed whole in two places: to standard output for --help, with exit code 0, and to standard
// error after every usage error's one-line reason. fputs takes .data() directly, which works
// because the view covers a string literal and so ends in a NUL.
constexpr std::string_view kUsage =
    "Usage: pellmor-konf COMMAND [ARGUMENTS]\n"
    "\n"
    "Reads konf.ini the way pellmor does. show, query and history read the\n"
    "konf.ini that pellmor itself reads, the one in the program's folder\n"
    "(installed: /usr/lib/pellmor/konf.ini, a link to /etc/pellmor/konf.ini), or\n"
    "the FILE given with --konf FILE.\n"
    "\n"
    "Commands:\n"
    "  get FILE SECTION KEY [DEFAULT]\n"
    "      Print the value pellmor reads for KEY in [SECTION] of FILE, or DEFAULT\n"
    "      (empty when omitted) when the file, the section or the key is missing.\n"
    "  show [--konf FILE]\n"
    "      Print the settings pellmor takes from the konf.ini (FILE may also stand\n"
    "      alone: show FILE), the password masked, then open the database with\n"
    "      them. On a PostgreSQL server also the server version, the role, the\n"
    "      database and the role's rights: read on each table, its scratch schema,\n"
    "      CREATE on the database, the Jet functions in the schema pellmor.\n"
    "      Exit code 1 with pellmor's own message when the configuration or the\n"
    "      database fails, or when the role lacks a right pellmor needs. Warns\n"
    "      when the file holds a password that its group or others may read.\n"
    "  scramble TEXT\n"
    "      Print the stored form of the database password TEXT, to be written\n"
    "      into konf.ini as UIPWD= in the section [UIPWD]. Exit code 1 when the\n"
    "      password is too long for a konf.ini line.\n"
    "  set-password FILE\n"
    "      Ask for the database password twice (without echo on a terminal; else\n"
    "      the first two lines of standard input) and write its stored form into\n"
    "      FILE as UIPWD= in [UIPWD], leaving the rest of FILE as it is. Blanks,\n"
    "      quotes, \";\" and \"=\" are part of the password. Exit code 1 when the\n"
    "      two differ or the password cannot be stored; FILE is unchanged.\n"
    "  query FILE [--table TABLE] [--type TEXT] [--konf FILE]\n"
    "      Run the cross-tab query text in FILE (like konf1.txt) the way the\n"
    "      cross-tab dialogs do: each \"#\" becomes TABLE (required when the text\n"
    "      holds \"#\"), each \"@\" becomes TEXT (default: the reading-type text of\n"
    "      the konf.ini). Print the expanded text, each statement as the engine\n"
    "      gets it, the column names, the first 20 rows and the count of all rows,\n"
    "      on the database of the konf.ini. Whatever the text changes in the\n"
    "      database is undone. Exit code 1 when FILE or the konf.ini cannot be\n"
    "      read, the text cannot be read (its line is shown with ^ under the\n"
    "      place) or the engine refuses it.\n"
    "  history [--konf FILE] [--since DATE] [--user USER] [--action ACTION]\n"
    "          [--outcome succeeded|failed] [--csv]\n"
    "      List the audit trail of the database that the konf.ini names (FILE\n"
    "      may also stand alone), in ID order: ID, on a server its own time\n"
    "      (UTC) and the session's role, time (UTC, with the desktop's\n"
    "      offset), user@host, action, outcome (succeeded, failed, or \"-\" for an\n"
    "      entry written before outcomes were kept), data table, reading type,\n"
    "      rows (\"+\" when cut off), duration, the first 12 digits of the\n"
    "      result's SHA-256, the file written and, when a listed step failed, a\n"
    "      last column with its reason. --since keeps entries from DATE on\n"
    "      (YYYY-MM-DD, or an ISO time; UTC unless it names an offset), --user\n"
    "      those of one operating-system user (on a server: of one role; both\n"
    "      by the server's word there), --action those of one action\n"
    "      (check, details, cross tab, second cross tab, Grid2Excel, download),\n"
    "      --outcome those that succeeded or failed (an entry without an outcome\n"
    "      matches neither). --csv prints every column as CSV (RFC 4180: UTF-8,\n"
    "      commas, CRLF, a header row).\n"
    "  history [--konf FILE] --verify ID [--timeout SECONDS]\n"
    "      Run the query of entry ID again on today's data, keeping as many rows\n"
    "      as the step kept, and compare the row count and the SHA-256 with those\n"
    "      recorded. Only a query (SELECT, UNION, crosstab) of Jet's functions\n"
    "      and the standard aggregates is run, in a read-only unit that is\n"
    "      undone; on a server each statement within 600 seconds (or the\n"
    "      --timeout given), on the search path pg_catalog, pellmor alone, and a\n"
    "      note says when the role is a superuser. Prints \"reproduced\"\n"
    "      (exit code 0) or \"changed: ...\" (exit code 1). Exit code 1 also\n"
    "      when the query fails today (its data table dropped); 2, without\n"
    "      running anything, when there is no entry ID, the step failed then (its\n"
    "      reason is shown), it records no query or digest, or its text is no\n"
    "      such query (the reason is shown), or a table it reads could run what\n"
    "      someone made (a view, a rule, row security, ... in place of TMP1 or\n"
    "      TMP2). On a server the scratch tables TMP1 and TMP2 are those of the\n"
    "      role that made the entry.\n"
    "  history [--konf FILE] --verify-chain [--head ID:HASH]\n"
    "      Recompute the SHA-256 chain that links each entry to the one before\n"
    "      it, from its first entry and from where the database recorded its\n"
    "      start. Prints \"whole: ...\" (exit code 0) or \"broken: \" and the first\n"
    "      entry that was changed, removed, inserted or stripped of its hash\n"
    "      (exit code 1). With --head, the chain must also still hold entry ID\n"
    "      with that hash, as history --head printed it: else \"broken: \" too.\n"
    "  history [--konf FILE] --head\n"
    "      Print the newest entry as \"head: entry ID HASH\" (its ENTRY_SHA256),\n"
    "      for the working papers.\n"
    "  --help\n"
    "      Print this text.\n"
    "\n"
    "Exit code 2: wrong arguments.\n";

// A command word with the inclusive range of words that may follow it. dispatch checks only this
// count; which words may appear and in what order is each command's own check, reported by
// throwing ArgumentError.
struct Command {
    std::string_view name;
    std::size_t minArguments;
    std::size_t maxArguments;
};

// The maxima count every optional word a command can take, each flag with its value as two words.
// For history, --konf FILE, --since DATE, --user USER, --action ACTION and --outcome VALUE make
// 10, and --csv makes 11. For query, FILE plus three flag pairs make 7; for show, --konf FILE
// makes 2.
constexpr Command kCommands[] = {
    {"get", 3, 4},
    {"show", 0, 2},
    {"scramble", 1, 1},
    {"set-password", 1, 1},
    {"query", 1, 7},
    {"history", 0, 11},
};

// Every argument error ends here: the reason on one line after the tool's name, then the whole
// usage text, and exit code 2, kept apart from the 1 that failing work returns.
int usageError(const std::string& why)
{
    pellmor::konf::writeLine(stderr, "pellmor-konf: " + why);
    std::fputs(kUsage.data(), stderr);
    return 2;
}

// The konf.ini the program pellmor reads: the one in its folder, found from
// this tool's (installed both lie in /usr/lib/pellmor; in the build tree the
// program lies in build/app).
pellmor::konf::ProgramKonf programKonf()
{
    // Only show, query and history are given this; get and set-password take their FILE from the
    // command line. Whether the program itself was found beside the tool travels with the path,
    // for the command to use.
    const pellmor::demo::ProgramFolder folder = pellmor::demo::programFolderOf(pellmor::demo::runningToolFolder());
    return {folder.path / "konf.ini", folder.programFound};
}

// The last branch takes every name not matched above. It means set-password only because dispatch
// calls this with entries of kCommands alone: a new entry there needs its own branch here, or it
// would run runSetPassword.
int runCommand(const Command& command, const std::vector<std::string>& arguments)
{
    if (command.name == "get")
        return pellmor::konf::runGet(arguments);
    if (command.name == "show")
        return pellmor::konf::runShow(arguments, programKonf());
    if (command.name == "scramble")
        return pellmor::konf::runScramble(arguments);
    if (command.name == "query")
        return pellmor::konf::runQuery(arguments, programKonf());
    if (command.name == "history")
        return pellmor::konf::runHistory(arguments, programKonf());
    return pellmor::konf::runSetPassword(arguments);
}

int dispatch(const std::vector<std::string>& words)
{
    if (words.empty())
        return usageError("no command given");
    // --help or -h counts only as the first word and ignores whatever follows; anywhere else it
    // reaches the command as an ordinary argument.
    if (words[0] == "--help" || words[0] == "-h") {
        std::fputs(kUsage.data(), stdout);
        return 0;
    }
    // The command word is dropped, so the counts in kCommands are of the words after it.
    const std::vector<std::string> arguments(words.begin() + 1, words.end());
    for (const Command& command : kCommands) {
        if (words[0] != command.name)
            continue;
        // Example: "get konf.ini UIPWD" has 2 arguments, below get's minimum of 3, so the usage
        // error names get and the command never runs.
        if (arguments.size() < command.minArguments || arguments.size() > command.maxArguments)
            return usageError("wrong number of arguments for " + std::string(command.name));
        // Only ArgumentError becomes exit code 2 here; any other exception leaves dispatch and is
        // turned into exit code 1 by main.
        try {
            return runCommand(command, arguments);
        } catch (const pellmor::konf::ArgumentError& error) {
            return usageError(error.what());
        }
    }
    // Reached when the first word matches no entry, a misspelt option such as "--hlep" included.
    return usageError("unknown command \"" + words[0] + "\"");
}

} // namespace

int main(int argc, char* argv[])
{
    // The words are taken before Qt sees argv, byte for byte.
    const std::vector<std::string> words(argv + 1, argv + argc);
    // Constructed before dispatch and kept until main returns, so every command runs with a Qt
    // application object present; argc is handed over by reference and must outlive it, which
    // holds because both live in main.
    QCoreApplication application(argc, argv);
    // Exit codes: whatever the command returns passes through, 2 comes from usageError, and any
    // std::exception that escapes the command becomes one line on standard error and 1.
    try {
        return dispatch(words);
    } catch (const std::exception& error) {
        pellmor::konf::writeLine(stderr, std::string("pellmor-konf: ") + error.what());
        return 1;
    }
}
