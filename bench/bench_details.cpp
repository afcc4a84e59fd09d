// The details query of one installation on the demo layout (clustered by
// installation, index on ANLAGE and ABLESTYP), and the same on a plain copy
// of the table without any index, which the benchmark makes once.
//   bench_details DATABASE [TABLE]
#include "bench/BenchSupport.h"
#include "check/CheckQueries.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "engines/DbError.h"

#include <algorithm>
#include <vector>

using namespace pellmor;

namespace {

double medianDetails(data::Connection& connection, const std::string& table, const std::vector<std::string>& installations,
                     int& rows)
{
    std::vector<double> times;
    rows = 0;
    for (const std::string& installation : installations) {
        data::Dataset set(connection, "details", check::detailsQuery(table, installation));
        const auto start = std::chrono::steady_clock::now();
        set.open();
        times.push_back(bench::secondsSince(start));
        rows += set.recordCount();
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_details DATABASE [TABLE]\n");
        return 2;
    }
    const std::string table = argc > 2 ? argv[2] : "eableablg1";
    const std::string plain = table + "_plain";
    data::Connection connection;
    connection.setProvider("Provider=SQLite");
    connection.setConnectionString(std::string("Data Source=") + argv[1]);
    connection.open();
    try {
        data::Dataset probe(connection, "probe", "SELECT count(*) FROM " + plain);
        probe.open();
    } catch (const std::exception&) {
        std::printf("making the plain copy %s without index ...\n", plain.c_str());
        data::Dataset make(connection, "make", "CREATE TABLE " + plain + " AS SELECT * FROM " + table);
        try {
            make.open();
        } catch (const data::NoRowSetError&) {
        }
    }
    // The sample is the bench's own choice, in the engine's SQL (LIMIT, random()).
    const auto sample = connection.engine().run("SELECT ANLAGE FROM (SELECT DISTINCT ANLAGE FROM " + table
                                                + ") ORDER BY random() LIMIT 21");
    std::vector<std::string> installations;
    for (int row = 0; row < sample->rowCount(); ++row)
        installations.push_back(sample->text(row, 0));

    int rows = 0;
    const double clustered = medianDetails(connection, table, installations, rows);
    std::printf("details of %zu installations (%d readings) on the demo layout: median %.2f ms\n", installations.size(),
                rows, clustered * 1000);
    const std::vector<std::string> few(installations.begin(), installations.begin() + 5);
    const double unindexed = medianDetails(connection, plain, few, rows);
    std::printf("details on a plain table without index: median %.2f ms\n", unindexed * 1000);
    return 0;
}
