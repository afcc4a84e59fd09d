// The sqlite3 shell's side of a benchmark: a script of SQL and dot-commands
// run from a file, so the baseline is one shell process doing the program's
// work once, and the preparations such a script needs before it is timed.
#pragma once

#include "bench/BenchSupport.h"
#include "jetsql/SqlText.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace pellmor::bench {

inline void writeTextFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// The shell on the database, reading the script file and stopping with a
// failing exit code at its first error.
inline std::string sqliteScriptCommand(const std::string& database, const std::string& scriptFile)
{
    return "sqlite3 -bail " + shellQuote(database) + " < " + shellQuote(scriptFile);
}

// The standard output of a shell command without its final line break; exits
// the benchmark when the command fails. For checks outside the timing.
inline std::string shellOutput(const std::string& command)
{
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        std::fprintf(stderr, "cannot start: %s\n", command.c_str());
        std::exit(1);
    }
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    if (::pclose(pipe) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// The baseline of a run that evaluates a query in full and then rewrites a
// scratch table (TMP1, TMP2) with the ANLAGE of its first `limit` rows, in
// result order, as the program does.
//
// The rows to write are taken from the query once, before any timing, into a
// table of their own in a file beside the benchmark's other files: the timed
// script then evaluates the query once, to /dev/null, and writes the same rows
// with DROP, CREATE and INSERT ... SELECT in one transaction, instead of
// evaluating the query a second time to produce them. The scratch table itself
// cannot be that source, since every run of the program rewrites it.
class ScratchBaseline {
public:
    ScratchBaseline(const std::string& database, const std::string& workDirectory, const std::string& query,
                    const std::string& scratchTable, int limit)
        : database_(database), rowsFile_(workDirectory + "/scratch-rows.db"), scratchTable_(scratchTable)
    {
        const std::string attach = "ATTACH " + pellmor::jetsql::sqlQuoted(rowsFile_) + " AS bench;\n";
        const std::string prepare = workDirectory + "/prepare.sql";
        writeTextFile(prepare, attach + "DROP TABLE IF EXISTS bench.SCRATCH_ROWS;\n"
                                        "CREATE TABLE bench.SCRATCH_ROWS (ANLAGE varchar(20));\n"
                                        "INSERT INTO bench.SCRATCH_ROWS SELECT ANLAGE FROM ("
                                   + query + ") LIMIT " + std::to_string(limit) + ";\n");
        timeShell(sqliteScriptCommand(database_, prepare)); // run once, outside any timing
        rows_ = std::atoi(shellOutput("sqlite3 " + shellQuote(rowsFile_) + " 'SELECT count(*) FROM SCRATCH_ROWS'")
                              .c_str());

        const std::string timed = workDirectory + "/timed.sql";
        writeTextFile(timed, attach + query + ";\nBEGIN;\nDROP TABLE IF EXISTS " + scratchTable + ";\nCREATE TABLE "
                                 + scratchTable + " (ANLAGE varchar(20));\nINSERT INTO " + scratchTable
                                 + " SELECT ANLAGE FROM bench.SCRATCH_ROWS;\nCOMMIT;\n");
        command_ = sqliteScriptCommand(database_, timed) + " > /dev/null";
    }

    // The timed shell command.
    const std::string& command() const { return command_; }
    // How many rows each run writes.
    int rows() const { return rows_; }

    // How many rows of the scratch table, as the last run left it, equal the
    // prepared ones in value and place; rows() when the run wrote the same.
    int rowsInPlace() const
    {
        const std::string script = workScript(
            "SELECT CASE WHEN (SELECT count(*) FROM " + scratchTable_ + ") = (SELECT count(*) FROM bench.SCRATCH_ROWS)"
            " THEN (SELECT count(*) FROM " + scratchTable_ + " t JOIN bench.SCRATCH_ROWS s"
            " ON s.rowid = t.rowid AND s.ANLAGE = t.ANLAGE) ELSE -1 END;\n");
        return std::atoi(shellOutput(sqliteScriptCommand(database_, script)).c_str());
    }

private:
    std::string workScript(const std::string& sql) const
    {
        const std::string path = rowsFile_ + ".check.sql";
        writeTextFile(path, "ATTACH " + pellmor::jetsql::sqlQuoted(rowsFile_) + " AS bench;\n" + sql);
        return path;
    }

    std::string database_;
    std::string rowsFile_;
    std::string scratchTable_;
    std::string command_;
    int rows_ = 0;
};

} // namespace pellmor::bench
