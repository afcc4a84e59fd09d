// The cross tab's Show (query, copy of up to 1,000,000 installations, rewrite
// of TMP2) beside the sqlite3 shell running the same query into /dev/null plus
// the same TMP2 filled by INSERT ... SELECT in one transaction.
//   bench_cross_tab DATABASE [TABLE]    (runs on Qt's offscreen platform)
// The query groups the table by installation and type, which on 5,000,000
// readings gives well over a million rows.
#include "bench/BenchSupport.h"
#include "bench/ProgramUnderBench.h"
#include "crosstab/CrossTab.h"
#include "crosstab/ReplacePlaceholders.h"

#include <QApplication>

#include <fstream>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_cross_tab DATABASE [TABLE]\n");
        return 2;
    }
    const std::string database = argv[1];
    const std::string table = argc > 2 ? argv[2] : "eableablg1";
    const std::string templateText =
        "SELECT #.ANLAGE, #.ABLESTYP, COUNT(*) AS READINGS, MAX(#.ADAT) AS LAST FROM # GROUP BY #.ANLAGE, #.ABLESTYP\r\n";
    const std::string query = pellmor::crosstab::ReplacePlaceholders(templateText, "", table);
    const std::string shellScript = query + ";\nBEGIN;\nDROP TABLE IF EXISTS TMP2;\nCREATE TABLE TMP2 (ANLAGE varchar(20));\n"
                                    "INSERT INTO TMP2 SELECT ANLAGE FROM (" + query + ") LIMIT 1000000;\nCOMMIT;\n";
    const std::string shell = "sqlite3 " + pellmor::bench::shellQuote(database) + " " +
                              pellmor::bench::shellQuote(shellScript) + " > /dev/null";

    pellmor::bench::ProgramUnderBench program(database, table);
    std::ofstream(program.dir.filePath("konf1.txt").toStdString(), std::ios::binary) << templateText;
    new TCrossTab();
    CrossTab->FormShow();

    const auto times = pellmor::bench::timeSideBySide(shell, [] { CrossTab->ButtonShowClick(); });
    std::printf("result rows: %d\n", CrossTab->CrossRowCount);
    pellmor::bench::printSideBySide("sqlite3 shell, query + TMP2 by INSERT ... SELECT:",
                                    "cross tab Show (query, copy, TMP2 rewrite):", times);
    std::printf("peak resident memory %ld kB\n", pellmor::bench::statusKb("VmHWM"));
    return 0;
}
