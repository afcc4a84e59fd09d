// The whole check run (query, count, copy of up to 1,000,000 installations,
// rewrite of TMP1) beside the sqlite3 shell doing the same grouping query into
// /dev/null plus CREATE TABLE TMP1 and INSERT INTO TMP1 SELECT ... LIMIT
// 1000000 in one transaction.
//   bench_check_run DATABASE [TABLE]    (runs on Qt's offscreen platform)
#include "bench/BenchSupport.h"
#include "bench/ProgramUnderBench.h"
#include "check/CheckQueries.h"

#include <QApplication>


int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_check_run DATABASE [TABLE]\n");
        return 2;
    }
    const std::string database = argv[1];
    const std::string table = argc > 2 ? argv[2] : "eableablg1";
    const std::string query = pellmor::check::checkQuery(table, "01");
    const std::string shellScript = query + ";\nBEGIN;\nDROP TABLE IF EXISTS TMP1;\nCREATE TABLE TMP1 (ANLAGE varchar(20));\n"
                                    "INSERT INTO TMP1 SELECT ANLAGE FROM (" + query + ") LIMIT 1000000;\nCOMMIT;\n";
    const std::string shell = "sqlite3 " + pellmor::bench::shellQuote(database) + " " +
                              pellmor::bench::shellQuote(shellScript) + " > /dev/null";

    pellmor::bench::ProgramUnderBench program(database, table);
    const auto times = pellmor::bench::timeSideBySide(shell, [] { CheckAuditAction->ButtonCheckClick(); });
    std::printf("installations found: %d\n", CheckAuditAction->CheckRowCount);
    pellmor::bench::printSideBySide("sqlite3 shell, query + TMP1 by INSERT ... SELECT:",
                                    "check run (query, count, copy, TMP1 rewrite):", times);
    std::printf("peak resident memory %ld kB\n", pellmor::bench::statusKb("VmHWM"));
    return 0;
}
