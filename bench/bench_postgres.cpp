// The program on a PostgreSQL server beside psql doing the same work, on the
// demo data of a demo database file moved to the server (5,000,000 readings
// give 1,104,871 installations with a periodic reading "01": the check
// finds them all and writes the first 1,000,000 into TMP1):
//   check     the check run (query, count, copy, TMP1 rewrite) beside psql
//             writing the same query's first 1,000,000 installations into
//             TMP1 in one transaction and reading them back to /dev/null
//   phases    the check run's and the download's steps one by one, and psql's
//   download  the download of TMP1's readings (2,000,000 rows kept, the rest
//             counted) beside psql's \copy of the same join's first
//             2,000,000 rows to a ';' file and a count of the whole join
//   auditors  two auditors' check runs at the same moment, each a process of
//             its own with its own role and scratch schema, against each alone
// The program works as the auditor bench_alice; the check and the download
// run three rounds after one that warms the caches, and give medians.
//
//   bench_postgres DEMO_DB [check|phases|download|auditors ...]   (all but phases when none is named)
// A throwaway server is started in /tmp and stopped at the end, unless
// PELLMOR_BENCH_PG_STATE names the state file of a running one (written by
// tests/support/pg_server.sh); there the database pellmor_bench is loaded once
// per demo file and kept.
#include "bench/BenchSupport.h"
#include "bench/PostgresBenchServer.h"
#include "bench/PostgresProgramUnderBench.h"
#include "bench/ShellBaseline.h"
#include "check/CheckQueries.h"
#include "check/FieldWalk.h"
#include "data/QueryRun.h"
#include "data/ScratchTable.h"
#include "engines/ConnectionString.h"
#include "engines/postgres/PostgresDialect.h"
#include "engines/postgres/PostgresEngine.h"
#include "export/Download.h"
#include "export/DownloadRows.h"
#include "jetsql/SqlParser.h"
#include "ui/DbAccess.h"
#include "ui/RelData.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

using namespace pellmor::bench;

namespace {

const std::string kDatabase = "pellmor_bench";
const std::string kTable = "eableablg1";
const std::string kAuditor = "bench_alice";
const std::string kSecondAuditor = "bench_bob";
constexpr int kInstallationCutOff = TCheckAuditAction::kInstallationCutOff;

int failures = 0;

void verdict(bool ok, const std::string& what)
{
    std::printf("  %s: %s\n", ok ? "ok" : "WRONG", what.c_str());
    failures += ok ? 0 : 1;
}

// A Jet statement of the program as the server gets it, on one line, so
// that psql's \copy takes it.
std::string serverSql(const std::string& jet)
{
    std::string sql =
        pellmor::data::postgresDialect().translate(pellmor::jetsql::parseSql(jet));
    std::replace(sql.begin(), sql.end(), '\n', ' ');
    return sql;
}

// From here on VmHWM counts anew (Linux keeps the peak until told so), so
// that each part reports its own peak and not the one of the part before.
void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

long peakKb() { return statusKb("VmHWM"); }

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// A new folder in /tmp for one part's files.
std::string scratchFolder(const std::string& part)
{
    const std::string folder = "/tmp/bench_postgres-" + part + "-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    return folder;
}

// The reading type's installations in the table, as many as the check writes.
int expectedScratchRows(const std::string& psql, const std::string& type)
{
    const int all = std::atoi(psqlValue(psql, "SELECT count(DISTINCT anlage) FROM " + kTable + " WHERE ablestyp = "
                                                  + pellmor::jetsql::sqlQuoted(type))
                                  .c_str());
    return std::min(all, kInstallationCutOff);
}

// The role's TMP1 on the server: in the role's own schema and owned by it,
// the expected number of distinct installations, each with a reading of the
// type; when the type's installations all fit, exactly those.
void verifyScratchTable(const std::string& adminPsql, const std::string& role, const std::string& type)
{
    const std::string tmp1 = role + ".tmp1";
    const std::string owner = psqlValue(adminPsql, "SELECT pg_catalog.pg_get_userbyid(relowner) FROM pg_catalog.pg_class "
                                                   "WHERE oid = '" + tmp1 + "'::regclass");
    verdict(owner == role, tmp1 + " is owned by " + owner);
    const std::string q = pellmor::jetsql::sqlQuoted(type);
    const std::string figures = psqlValue(
        adminPsql, "SELECT count(*) || ' ' || count(DISTINCT anlage) || ' ' || count(*) FILTER (WHERE NOT EXISTS "
                   "(SELECT 1 FROM " + kTable + " e WHERE e.anlage = t.anlage AND e.ablestyp = " + q + ")) FROM "
                   + tmp1 + " t");
    int rows = -1, distinct = -1, foreign = -1;
    std::sscanf(figures.c_str(), "%d %d %d", &rows, &distinct, &foreign);
    const int expected = expectedScratchRows(adminPsql, type);
    verdict(rows == expected && distinct == rows && foreign == 0,
            tmp1 + ": " + std::to_string(rows) + " rows, " + std::to_string(distinct) + " distinct, "
                + std::to_string(foreign) + " without a reading of type " + type + " (expected "
                + std::to_string(expected) + ")");
}

// --- the check run

void checkPart(const std::string& psql, const std::string& adminPsql)
{
    std::printf("\n== check run: %s, type 01, as %s\n", kTable.c_str(), kAuditor.c_str());
    const std::string query = serverSql(pellmor::check::checkQuery(kTable, Pellmor->CheckTypeCode.toStdString()));
    std::printf("the server's query: %s\nits plan:\n%s\n", query.c_str(),
                shellOutput(psql + " -At -c " + shellQuote("EXPLAIN (COSTS OFF) " + query)).c_str());

    // psql writes the query's first installations into the same TMP1 (the
    // role's schema comes first on its default path too) and reads them back.
    const std::string folder = scratchFolder("check");
    writeTextFile(folder + "/check.sql",
                  "BEGIN;\nDROP TABLE IF EXISTS tmp1;\nCREATE TABLE tmp1 (anlage varchar(20));\n"
                  "INSERT INTO tmp1 SELECT * FROM (" + query + ") AS q LIMIT " + std::to_string(kInstallationCutOff)
                      + ";\nCOMMIT;\n\\copy (SELECT anlage FROM tmp1) TO '/dev/null'\n");
    const std::string shell = psql + " -f " + shellQuote(folder + "/check.sql");

    resetPeakMemory();
    const auto times = timeSideBySide(shell, [] { CheckAuditAction->ButtonCheckClick(); });
    const long peak = peakKb();

    const int found = std::atoi(psqlValue(psql, "SELECT count(*) FROM (" + query + ") AS q").c_str());
    std::printf("installations found: program %d, server %d\n", CheckAuditAction->CheckRowCount, found);
    verdict(CheckAuditAction->CheckRowCount == found, "the program counts what the server finds");
    verifyScratchTable(adminPsql, kAuditor, "01");
    // The rows stand in TMP1 in the order of the program's copy.
    const std::string rows = shellOutput(adminPsql + " -At -c " + shellQuote("SELECT anlage FROM " + kAuditor + ".tmp1 ORDER BY ctid"));
    int inPlace = 0, slot = 1;
    for (std::size_t from = 0; from < rows.size() && slot <= kInstallationCutOff; ++slot) {
        std::size_t end = rows.find('\n', from);
        if (end == std::string::npos)
            end = rows.size();
        inPlace += rows.compare(from, end - from, CheckAuditAction->AnlagenTMP1.at(slot)) == 0 ? 1 : 0;
        from = end + 1;
    }
    verdict(inPlace == std::min(found, kInstallationCutOff),
            std::to_string(inPlace) + " rows of TMP1 in the place of the program's copy");
    printSideBySide("psql: TMP1 rewrite with the query + \\copy out:", "check run (query, count, copy, TMP1 rewrite):",
                    times);
    std::printf("target <= 1.50 x: %s\n", times.programMedian <= 1.5 * times.shellMedian ? "met" : "NOT met");
    std::printf("peak resident memory of the program %ld kB\n", peak);
    std::filesystem::remove_all(folder);
}

// The check run's steps as its handler takes them, each timed, and psql's
// pieces of the same work: where the time goes.
void phasesPart(const std::string& psql)
{
    std::printf("\n== check run, step by step (one round each)\n");
    const std::string jet = pellmor::check::checkQuery(kTable, Pellmor->CheckTypeCode.toStdString());
    const std::string query = serverSql(jet);
    auto& result = DbAccess->ADODataSetDyn1;
    auto start = std::chrono::steady_clock::now();
    const int count = pellmor::data::rerunQuery(result, jet).count;
    std::printf("  %-58s %.3f s\n", "query, rows to the client, count:", secondsSince(start));
    const int n = std::min(count, kInstallationCutOff);
    start = std::chrono::steady_clock::now();
    CheckAuditAction->AnlagenTMP1.clear(1, kInstallationCutOff);
    pellmor::check::walkFieldIntoSlots(result, "ANLAGE", CheckAuditAction->AnlagenTMP1, n);
    std::printf("  %-58s %.3f s\n", "copy into the installations' slots:", secondsSince(start));
    start = std::chrono::steady_clock::now();
    const auto written = pellmor::data::rewriteScratchTable(
        DbAccess->ADODataSetP1, "TMP1", n, [](int i) -> const std::string& { return CheckAuditAction->AnlagenTMP1.at(i); });
    std::printf("  %-58s %.3f s (%d rows)\n", "TMP1 rewrite (drop, create, COPY runs, commit, reopen):",
                secondsSince(start), written.rowsWritten);

    const std::string folder = scratchFolder("phases");
    const std::string rows = folder + "/tmp1.txt";
    const auto psqlTime = [&](const char* what, const std::string& sql) {
        writeTextFile(folder + "/step.sql", sql);
        std::printf("  %-58s %.3f s\n", what, timeShell(psql + " -f " + shellQuote(folder + "/step.sql") + " > /dev/null"));
    };
    psqlTime("psql: the query, counted on the server:", "SELECT count(*) FROM (" + query + ") AS q;\n");
    psqlTime("psql: the query's rows to the client (\\copy to /dev/null):", "\\copy (" + query + ") TO '/dev/null'\n");
    psqlTime("psql: TMP1's rows to a file (\\copy):", "\\copy (SELECT anlage FROM tmp1) TO '" + rows + "'\n");
    psqlTime("psql: TMP1 rewrite from that file (\\copy in, one transaction):",
             "BEGIN;\nDROP TABLE IF EXISTS tmp1;\nCREATE TABLE tmp1 (anlage varchar(20));\n\\copy tmp1 FROM '" + rows
                 + "'\nCOMMIT;\n");
    psqlTime("psql: TMP1 read back (\\copy to /dev/null):", "\\copy (SELECT anlage FROM tmp1) TO '/dev/null'\n");
    std::filesystem::remove_all(folder);
    // TMP1 holds the program's rows again, for the download.
    CheckAuditAction->ButtonCheckClick();
}

// --- the download

void downloadPart(const std::string& psql)
{
    std::printf("\n== download: scope TMP1, %s, as %s\n", kTable.c_str(), kAuditor.c_str());
    const std::filesystem::path out = scratchFolder("download");
    pellmor::exporting::setDownloadDirectory(out);
    new TFormRelData(Pellmor->workspace);
    FormRelData->FormShow();
    FormRelData->setItemIndex(0);

    using pellmor::exporting::DownloadRows;
    const std::string query = serverSql(pellmor::exporting::downloadQuery("TMP1", kTable));
    std::printf("the server's query: %s\n", query.c_str());
    const std::string shellFile = (out / "psql.csv").string();
    writeTextFile((out / "download.sql").string(),
                  "\\copy (" + query + " LIMIT " + std::to_string(DownloadRows::kCutOff) + ") TO '" + shellFile
                      + "' WITH (DELIMITER ';')\nSELECT count(*) FROM (" + query + ") AS q;\n");
    const std::string shell = psql + " -At -f " + shellQuote((out / "download.sql").string()) + " > /dev/null";

    resetPeakMemory();
    const auto times = timeSideBySide(shell, [] { FormRelData->ButtonShowClick(); });
    const long peak = peakKb();

    const auto file = out / pellmor::exporting::downloadFileName(kTable, "all");
    const int joined = std::atoi(psqlValue(psql, "SELECT count(*) FROM (" + query + ") AS q").c_str());
    const auto lines = [](const std::filesystem::path& path) {
        return std::atol(shellOutput("wc -l < " + shellQuote(path.string())).c_str());
    };
    std::printf("joined rows: program %d, server %d; file %.1f MB, psql's file %.1f MB\n", FormRelData->RelRowCount,
                joined, std::filesystem::file_size(file) / 1e6, std::filesystem::file_size(shellFile) / 1e6);
    verdict(FormRelData->RelRowCount == joined, "the program counts the whole join");
    const long expected = std::min(joined, DownloadRows::kCutOff);
    verdict(lines(file) == expected + 1, "the program's file: header + " + std::to_string(lines(file) - 1) + " lines");
    verdict(lines(shellFile) == expected, "psql's file: " + std::to_string(lines(shellFile)) + " lines");
    printSideBySide("psql: \\copy 2,000,000 rows to a ';' file + count:", "download (query, count, store, file):",
                    times);
    std::printf("target <= 1.50 x: %s\n", times.programMedian <= 1.5 * times.shellMedian ? "met" : "NOT met");
    std::printf("peak resident memory of the program %ld kB\n", peak);
    std::filesystem::remove_all(out);
}

// The download's steps as its handler takes them, each timed, and psql's
// pieces of the same work.
void downloadPhasesPart(const std::string& psql)
{
    std::printf("\n== download, step by step (one round each)\n");
    using pellmor::exporting::DownloadRows;
    const std::string jet = pellmor::exporting::downloadQuery("TMP1", kTable);
    const std::string query = serverSql(jet);
    const std::string folder = scratchFolder("download-phases");
    auto& download = DbAccess->ADODataSetP2;
    DownloadRows& rows = CheckAuditAction->RelDataRows;
    rows.clear();
    download.setRowLimit(DownloadRows::kCutOff);
    auto start = std::chrono::steady_clock::now();
    const int count = pellmor::data::rerunQuery(download, jet).count;
    std::printf("  %-58s %.3f s (%d rows)\n", "query, rows to the client (2,000,000 kept), count:",
                secondsSince(start), count);
    start = std::chrono::steady_clock::now();
    rows.fill(download.sharedSnapshot(), std::min(count, DownloadRows::kCutOff));
    download.close();
    std::printf("  %-58s %.3f s\n", "records taken from the result:", secondsSince(start));
    start = std::chrono::steady_clock::now();
    pellmor::exporting::writeDownloadFile(folder + "/download.csv", rows);
    std::printf("  %-58s %.3f s\n", "file written:", secondsSince(start));

    const auto psqlTime = [&](const char* what, const std::string& sql) {
        writeTextFile(folder + "/step.sql", sql);
        std::printf("  %-58s %.3f s\n", what, timeShell(psql + " -f " + shellQuote(folder + "/step.sql") + " > /dev/null"));
    };
    psqlTime("psql: the join, counted on the server:", "SELECT count(*) FROM (" + query + ") AS q;\n");
    psqlTime("psql: the whole join to the client (\\copy to /dev/null):", "\\copy (" + query + ") TO '/dev/null'\n");
    psqlTime("psql: 2,000,000 rows of it to a ';' file (\\copy):",
             "\\copy (" + query + " LIMIT " + std::to_string(DownloadRows::kCutOff) + ") TO '" + folder
                 + "/psql.csv' WITH (DELIMITER ';')\n");
    std::filesystem::remove_all(folder);
}

// --- two auditors at once

struct CheckProcess {
    double seconds = -1;
    double lateSeconds = 0;
    int found = -1;
    long peakKb = -1;
};

// One auditor's check run in a process of its own (this program with
// --one-check), starting its run at startMs of the wall clock (0: at once).
// popen starts the process; finish() waits for its one line of figures.
class CheckChild {
public:
    CheckChild(const PgAddress& server, const std::string& role, const std::string& type, std::int64_t startMs)
    {
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        command_ = shellQuote(self) + " --one-check " + shellQuote(server.socket) + " " + server.port + " " + kDatabase
                   + " " + role + " " + type + " " + std::to_string(startMs);
        pipe_ = ::popen(command_.c_str(), "r");
        if (!pipe_) {
            std::fprintf(stderr, "cannot start: %s\n", command_.c_str());
            std::exit(1);
        }
    }

    CheckProcess finish()
    {
        std::string out;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe_)) > 0;)
            out.append(buffer, n);
        CheckProcess figures;
        const auto at = out.find("checked ");
        if (::pclose(pipe_) != 0 || at == std::string::npos
            || std::sscanf(out.c_str() + at, "checked %d in %lf s, late %lf s, peak %ld kB", &figures.found,
                           &figures.seconds, &figures.lateSeconds, &figures.peakKb)
                   != 4) {
            std::fprintf(stderr, "failed: %s\n%s\n", command_.c_str(), out.c_str());
            std::exit(1);
        }
        return figures;
    }

private:
    std::string command_;
    FILE* pipe_ = nullptr;
};

int oneCheck(char** argv)
{
    const PgAddress server{argv[2], argv[3], ""};
    const std::string database = argv[4], role = argv[5], type = argv[6];
    const std::int64_t startMs = std::atoll(argv[7]);
    PostgresProgramUnderBench program(server, database, role, kTable, type);
    double late = 0;
    if (startMs > 0) {
        const std::int64_t wait = startMs - nowMs();
        if (wait > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        else
            late = -wait / 1000.0;
    }
    const auto start = std::chrono::steady_clock::now();
    CheckAuditAction->ButtonCheckClick();
    const double seconds = secondsSince(start);
    std::printf("checked %d in %.3f s, late %.3f s, peak %ld kB\n", CheckAuditAction->CheckRowCount, seconds, late,
                peakKb());
    return 0;
}

void auditorsPart(const PgAddress& server, const std::string& adminPsql)
{
    // Different reading types give the two TMP1 different contents, so each
    // can be told from the other's: 01 fills TMP1 up to the cut-off, 02 gives
    // a smaller, complete set.
    const std::vector<std::pair<std::string, std::string>> auditors = {{kAuditor, "01"}, {kSecondAuditor, "02"}};
    std::printf("\n== two auditors at once: %s (type 01) and %s (type 02), each a process of its own\n",
                kAuditor.c_str(), kSecondAuditor.c_str());
    constexpr int kRounds = 3;
    std::vector<std::vector<double>> alone(2), together(2);
    std::vector<long> peaks(2, 0);
    for (int round = 0; round < kRounds; ++round)
        for (std::size_t a = 0; a < 2; ++a) {
            const CheckProcess run = CheckChild(server, auditors[a].first, auditors[a].second, 0).finish();
            alone[a].push_back(run.seconds);
        }
    for (std::size_t a = 0; a < 2; ++a)
        verifyScratchTable(adminPsql, auditors[a].first, auditors[a].second);

    for (int round = 0; round < kRounds; ++round) {
        // Both start their run at the same moment, once both are connected.
        const std::int64_t startMs = nowMs() + 4000;
        CheckChild first(server, auditors[0].first, auditors[0].second, startMs);
        CheckChild second(server, auditors[1].first, auditors[1].second, startMs);
        const CheckProcess runs[2] = {first.finish(), second.finish()};
        for (std::size_t a = 0; a < 2; ++a) {
            together[a].push_back(runs[a].seconds);
            peaks[a] = std::max(peaks[a], runs[a].peakKb);
            if (runs[a].lateSeconds > 0)
                std::printf("  (%s started %.3f s late)\n", auditors[a].first.c_str(), runs[a].lateSeconds);
        }
        for (std::size_t a = 0; a < 2; ++a)
            verifyScratchTable(adminPsql, auditors[a].first, auditors[a].second);
    }
    const std::string places = psqlValue(adminPsql, "SELECT string_agg(n.nspname || '.tmp1', ', ' ORDER BY n.nspname) "
                                                    "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n "
                                                    "ON n.oid = c.relnamespace WHERE c.relname = 'tmp1'");
    verdict(places.find("public.") == std::string::npos, "TMP1 tables on the server: " + places);
    for (std::size_t a = 0; a < 2; ++a) {
        const double one = median(alone[a]), both = median(together[a]);
        std::printf("%-12s alone median %.3f s, both at once median %.3f s  (%.2f x alone), peak %ld kB\n",
                    auditors[a].first.c_str(), one, both, both / one, peaks[a]);
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Whole lines, so that the server's notices on the error stream, the
    // program's and its children's, never land in the middle of a figure.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc == 8 && std::string(argv[1]) == "--one-check")
        return oneCheck(argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_postgres DEMO_DB [check|phases|download|auditors ...]\n");
        return 2;
    }
    std::set<std::string> parts(argv + 2, argv + argc);
    if (parts.empty())
        parts = {"check", "download", "auditors"};
    for (const std::string& part : parts)
        if (part != "check" && part != "phases" && part != "download" && part != "auditors") {
            std::fprintf(stderr, "unknown part %s\n", part.c_str());
            return 2;
        }

    const BenchServer server;
    loadDemoData(server, argv[1], kDatabase);
    setUpAuditors(server, kDatabase, {kAuditor, kSecondAuditor});
    {
        // The administrator's first connect installs Jet's functions, which
        // an auditor's role may not.
        const pellmor::data::PostgresEngine administrator(pellmor::data::ConnectionString::parse(
            "Provider=PostgreSQL" + programConnection(server.address(), kDatabase, server.address().superuser)));
    }
    const std::string adminPsql = server.superuserPsql(kDatabase);
    const std::string psql = psqlCommand(server.address(), kDatabase, kAuditor);
    std::printf("readings in %s: %s\n", kTable.c_str(), psqlValue(adminPsql, "SELECT count(*) FROM " + kTable).c_str());

    if (parts.count("check") || parts.count("phases") || parts.count("download")) {
        PostgresProgramUnderBench program(server.address(), kDatabase, kAuditor, kTable, "01");
        if (parts.count("check"))
            checkPart(psql, adminPsql);
        else
            CheckAuditAction->ButtonCheckClick(); // the download reads the TMP1 a check run wrote
        if (parts.count("phases"))
            phasesPart(psql);
        if (parts.count("download"))
            downloadPart(psql);
        if (parts.count("phases"))
            downloadPhasesPart(psql);
    }
    if (parts.count("auditors"))
        auditorsPart(server.address(), adminPsql);
    std::printf("\n%s\n", failures == 0 ? "all results as expected" : "SOME RESULTS WRONG");
    return failures == 0 ? 0 : 1;
}
