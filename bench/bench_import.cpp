// pellmor-import beside the sqlite3 shell.
//
// CSV: the readings of a demo database written in the download's format (its
// ten columns, ";" after every value, dd.mm.yyyy dates, a header, CR LF), imported by pellmor-import into a new
// database, beside the shell's .import of the same file into a table of the
// same columns followed by the same index, side by side; with the import's
// peak memory.
//
// Access: every table of the Access files given, imported by pellmor-import,
// beside mdb-export piped into the shell's .import; rows per second of each.
//
//   bench_import PELLMOR_IMPORT DEMO_DATABASE [TABLE] [ACCESS_FILE ...]
#include "bench/BenchSupport.h"
#include "bench/ShellBaseline.h"

#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace pellmor::bench;

namespace {

// Runs a command through the shell and gives its wall time and the peak
// resident memory of its largest process, from the kernel's own accounting.
struct ProcessRun {
    double seconds = 0;
    long peakKb = 0;
};

ProcessRun runMeasured(const std::string& command)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    ProcessRun run{secondsSince(start), 0};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
    run.peakKb = usage.ru_maxrss; // of the child and what it waited for
    return run;
}

std::string scalar(const std::string& database, const std::string& sql)
{
    return shellOutput("sqlite3 " + shellQuote(database) + " " + shellQuote(sql));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_import PELLMOR_IMPORT DEMO_DATABASE [TABLE] [ACCESS_FILE ...]\n");
        return 2;
    }
    const std::string importTool = argv[1];
    const std::string demo = argv[2];
    const std::string table = argc > 3 ? argv[3] : "eableablg1";
    char folderTemplate[] = "/tmp/bench_import-XXXXXX";
    const std::string folder = mkdtemp(folderTemplate);
    const std::string csv = folder + "/readings.csv";

    // The file, made before any timing: the download's format with every reading.
    writeTextFile(folder + "/export.sql",
                  ".headers on\n.mode list\n.separator ; \"\\r\\n\"\n.output " + csv + "\n"
                  "SELECT e.ANLAGE, e.ABLBELNR, strftime('%d.%m.%Y', e.ADAT) AS ADAT, "
                  "replace(CAST(e.V_ZWSTAND AS TEXT), '.', ',') AS V_ZWSTAND, e.MASSREAD, e.ABLESART, e.ABLESTYP, "
                  "e.ISTABLART, a.TEXT40 AS TEXT40_ABLESTYP, b.TEXT40 AS TEXT40_ISTABLART, '' AS \"\" FROM "
                      + table + " AS e LEFT JOIN te614 AS a ON e.ABLESTYP = a.ABLESART LEFT JOIN te436 AS b "
                                "ON e.ISTABLART = b.ISTABLART;\n");
    timeShell(sqliteScriptCommand(demo, folder + "/export.sql"));
    const auto bytes = std::filesystem::file_size(csv);
    std::printf("CSV of %s readings, %.1f MB\n", scalar(demo, "SELECT count(*) FROM " + table).c_str(), bytes / 1e6);

    // The import once, for the columns the shell's table is to have.
    const std::string probe = folder + "/probe.db";
    runMeasured(shellQuote(importTool) + " csv " + shellQuote(csv) + " --table readings --into " + shellQuote(probe)
                + " --quiet");
    std::string create = scalar(probe, "SELECT sql FROM sqlite_schema WHERE name = 'readings'");
    // The shell reads the empty field after each line's last ";" as one more
    // value: a column of its own keeps it from warning about every line.
    create.insert(create.rfind(')'), ", \"after the last separator\"");
    const std::string index = scalar(probe, "SELECT sql FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'readings'");
    std::filesystem::remove(probe);

    const std::string shellDb = folder + "/shell.db";
    const std::string importDb = folder + "/import.db";
    writeTextFile(folder + "/shell.sql", "BEGIN;\n" + create + ";\n.mode csv\n.separator ;\n.import --skip 1 " + csv
                                             + " readings\n" + index + ";\nCOMMIT;\n");
    const std::string shell = "rm -f " + shellQuote(shellDb) + " && " + sqliteScriptCommand(shellDb, folder + "/shell.sql");
    const std::string program = "rm -f " + shellQuote(importDb) + " && exec " + shellQuote(importTool) + " csv "
                                + shellQuote(csv) + " --table readings --into " + shellQuote(importDb) + " --quiet";

    std::vector<double> shellTimes, programTimes;
    long peakKb = 0;
    runMeasured(shell); // warms the page cache
    for (int round = 0; round < 3; ++round) {
        shellTimes.push_back(runMeasured(shell).seconds);
        const ProcessRun run = runMeasured(program);
        programTimes.push_back(run.seconds);
        peakKb = std::max(peakKb, run.peakKb);
    }
    std::sort(shellTimes.begin(), shellTimes.end());
    std::sort(programTimes.begin(), programTimes.end());
    printSideBySide("sqlite3 shell, .import + index:", "pellmor-import csv:", {shellTimes[1], programTimes[1]});
    std::printf("rows: shell %s, import %s; peak memory of the import %ld kB\n",
                scalar(shellDb, "SELECT count(*) FROM readings").c_str(),
                scalar(importDb, "SELECT count(*) FROM readings").c_str(), peakKb);

    for (int i = 4; i < argc; ++i) {
        const std::string access = argv[i];
        const std::string tables = shellOutput("mdb-tables -1 " + shellQuote(access));
        std::size_t start = 0;
        while (start < tables.size()) {
            const std::size_t end = std::min(tables.find('\n', start), tables.size());
            const std::string name = tables.substr(start, end - start);
            start = end + 1;
            if (name.empty())
                continue;
            const std::string target = folder + "/access.db";
            const ProcessRun imported = runMeasured("rm -f " + shellQuote(target) + " && " + shellQuote(importTool)
                                                    + " access " + shellQuote(access) + " --table " + shellQuote(name)
                                                    + " --into " + shellQuote(target) + " --quiet");
            const std::string rows = scalar(target, "SELECT count(*) FROM " + pellmor::jetsql::sqlQuotedIdentifier(name));
            const std::string piped = folder + "/piped.db";
            const ProcessRun shellRun = runMeasured(
                "rm -f " + shellQuote(piped) + " && mdb-export " + shellQuote(access) + " " + shellQuote(name)
                + " | sqlite3 " + shellQuote(piped) + " " + shellQuote(".import --csv /dev/stdin t"));
            const double n = std::stod(rows.empty() ? "0" : rows);
            std::printf("%s %s: %s rows; pellmor-import %.3f s (%.0f rows/s), mdb-export | sqlite3 .import %.3f s "
                        "(%.0f rows/s)\n",
                        access.c_str(), name.c_str(), rows.c_str(), imported.seconds, n / imported.seconds,
                        shellRun.seconds, n / shellRun.seconds);
        }
    }
    std::filesystem::remove_all(folder);
    return 0;
}
