// Opening a dataset on a whole data table: wall time beside the sqlite3 shell
// running the same query into /dev/null, and the memory the snapshot takes
// against the text bytes of the result.
//   bench_open DATABASE [TABLE]
#include "bench/BenchSupport.h"
#include "data/Connection.h"
#include "data/Dataset.h"

#include <algorithm>
#include <vector>

using namespace pellmor;

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_open DATABASE [TABLE]\n");
        return 2;
    }
    const std::string database = argv[1];
    const std::string table = argc > 2 ? argv[2] : "eableablg1";
    const std::string sql = "SELECT * FROM " + table;

    // Warm the page cache once so that neither side pays for the first read.
    bench::timeShell("sqlite3 " + bench::shellQuote(database) + " " + bench::shellQuote(sql) + " > /dev/null");

    std::vector<double> shell, ours;
    long snapshotBytes = 0, rssGrowthKb = 0;
    std::size_t rows = 0, values = 0, textBytes = 0;
    for (int round = 0; round < 3; ++round) {
        shell.push_back(bench::timeShell("sqlite3 " + bench::shellQuote(database) + " " + bench::shellQuote(sql)
                                         + " > /dev/null"));
        data::Connection connection;
        connection.setProvider("Provider=SQLite");
        connection.setConnectionString("Data Source=" + database);
        connection.open();
        data::Dataset set(connection, "bench", sql);
        const long rssBefore = bench::statusKb("VmRSS");
        const auto start = std::chrono::steady_clock::now();
        set.open();
        ours.push_back(bench::secondsSince(start));
        rssGrowthKb = bench::statusKb("VmRSS") - rssBefore;
        snapshotBytes = static_cast<long>(set.snapshot()->memoryBytes());
        if (round == 0) {
            const data::Snapshot& s = *set.snapshot();
            rows = s.rowCount();
            values = rows * s.columnCount();
            for (int r = 0; r < s.rowCount(); ++r)
                for (int c = 0; c < s.columnCount(); ++c)
                    textBytes += s.text(r, c).size();
        }
    }
    std::sort(shell.begin(), shell.end());
    std::sort(ours.begin(), ours.end());
    std::printf("rows %zu, values %zu, text bytes %zu\n", rows, values, textBytes);
    std::printf("sqlite3 shell into /dev/null: median %.3f s\n", shell[1]);
    std::printf("dataset open (snapshot):      median %.3f s  (%.2f x the shell)\n", ours[1], ours[1] / shell[1]);
    std::printf("snapshot bytes %ld = text bytes + %.2f bytes a value (bound: 10)\n", snapshotBytes,
                double(snapshotBytes - long(textBytes)) / double(values));
    std::printf("resident memory grew by %ld kB while opening; peak resident %ld kB\n", rssGrowthKb,
                bench::statusKb("VmHWM"));
    return 0;
}
