// pellmor-import into a PostgreSQL server beside psql's \copy of the same
// CSV file into a table of the same columns followed by the same index, each
// in one transaction; rows per second of each (median of three rounds after
// one that warms the caches).
//
// The file is made up here: readings with a ten-digit installation, a
// twelve-digit document number, a type, an ISO day, a decimal and two texts,
// ";" between values, a header row.
//
//   bench_import_postgres PELLMOR_IMPORT HOST PORT DATABASE USER [ROWS]
// HOST may be a socket folder; the password, if one is needed, comes from ~/.pgpass or PGPASSWORD.
#include "bench/BenchSupport.h"
#include "bench/ShellBaseline.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace pellmor::bench;

namespace {

void writeReadings(const std::string& path, long rows)
{
    std::ofstream out(path, std::ios::binary);
    out << "ANLAGE;ABLBELNR;ABLESTYP;ADAT;V_ZWSTAND;MASSREAD;TEXT40\r\n";
    char line[256];
    for (long i = 0; i < rows; ++i) {
        const int n = std::snprintf(line, sizeof line, "%010ld;%012ld;%02ld;20%02ld-%02ld-%02ld;%ld.%03ld;kWh;Ablesung %ld\r\n",
                                    i / 12 + 1, 100000000000 + i, i % 3 + 1, 10 + i % 15, i % 12 + 1, i % 28 + 1,
                                    i % 100000, i % 1000, i % 97);
        out.write(line, n);
    }
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: bench_import_postgres PELLMOR_IMPORT HOST PORT DATABASE USER [ROWS]\n");
        return 2;
    }
    const std::string importTool = argv[1], host = argv[2], port = argv[3], database = argv[4], user = argv[5];
    const long rows = argc > 6 ? std::atol(argv[6]) : 1000000;
    char folderTemplate[] = "/tmp/bench_import_postgres-XXXXXX";
    const std::string folder = mkdtemp(folderTemplate);
    const std::string csv = folder + "/readings.csv";
    writeReadings(csv, rows);
    std::printf("CSV of %ld readings, %.1f MB\n", rows, std::filesystem::file_size(csv) / 1e6);

    const std::string psql = "PGOPTIONS='-c client_min_messages=warning' psql -X -q -v ON_ERROR_STOP=1 -h " + shellQuote(host) + " -p " + shellQuote(port)
                             + " -d " + shellQuote(database) + " -U " + shellQuote(user);
    const std::string into = "Provider=PostgreSQL;Data Source=" + host + ";Port=" + port + ";Initial Catalog="
                             + database + ";User ID=" + user;
    const std::string program = shellQuote(importTool) + " csv " + shellQuote(csv) + " --table readings --into "
                                + shellQuote(into) + " --quiet";
    // The table psql fills has the columns the import gave its table, and the same index.
    timeShell(program);
    writeTextFile(folder + "/copy.sql",
                  "DROP TABLE IF EXISTS readings_psql;\n"
                  "CREATE TABLE readings_psql (LIKE readings);\n"
                  "\\copy readings_psql FROM '" + csv + "' WITH (FORMAT csv, DELIMITER ';', HEADER true)\n"
                  "CREATE INDEX readings_psql_anlage_ablestyp ON readings_psql (anlage, ablestyp);\n");
    const std::string shell = psql + " -1 -f " + shellQuote(folder + "/copy.sql");

    timeShell(shell);
    std::vector<double> shellTimes, programTimes;
    for (int round = 0; round < 3; ++round) {
        shellTimes.push_back(timeShell(shell));
        programTimes.push_back(timeShell(program));
    }
    const double shellMedian = median(shellTimes), programMedian = median(programTimes);
    std::printf("%-44s median %.3f s, %.0f rows/s\n", "psql \\copy + index:", shellMedian, rows / shellMedian);
    std::printf("%-44s median %.3f s, %.0f rows/s  (%.2f x psql)\n", "pellmor-import csv into the server:",
                programMedian, rows / programMedian, programMedian / shellMedian);
    std::printf("rows on the server: import %s, psql %s\n",
                shellOutput(psql + " -At -c 'SELECT count(*) FROM readings'").c_str(),
                shellOutput(psql + " -At -c 'SELECT count(*) FROM readings_psql'").c_str());
    timeShell(psql + " -c 'DROP TABLE readings_psql'");
    std::filesystem::remove_all(folder);
    return 0;
}
