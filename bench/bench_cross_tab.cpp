// The cross tab's Show (query, copy of up to 1,000,000 installations, rewrite
// of TMP2) beside the sqlite3 shell doing the same work once: the query in
// full with its rows to /dev/null, then DROP, CREATE and INSERT INTO TMP2 of
// the same installations in one transaction, read from a table prepared
// before the timing.
//   bench_cross_tab DATABASE [TABLE]    (runs on Qt's offscreen platform)
// The query groups the table by installation and type, which on 5,000,000
// readings gives well over a million rows.
#include "bench/BenchSupport.h"
#include "bench/ProgramUnderBench.h"
#include "bench/ShellBaseline.h"
#include "ui/CrossTab.h"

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

    pellmor::bench::ProgramUnderBench program(database, table);
    std::ofstream(program.dir.filePath("konf1.txt").toStdString(), std::ios::binary) << templateText;
    new TCrossTab(Pellmor->workspace);
    CrossTab->FormShow();

    // The query exactly as the dialog holds it after reading konf1.txt; Show
    // keeps as many installations as the working store AnlagenTMP2 holds.
    const std::string query = CrossTab->Memo1->text();
    const pellmor::bench::ScratchBaseline shell(database, program.dir.path().toStdString(), query, "TMP2",
                                                TCheckAuditAction::kInstallationCutOff);

    const auto times = pellmor::bench::timeSideBySide(shell.command(), [] { CrossTab->ButtonShowClick(); });
    std::printf("result rows: %d; written to TMP2: %d, of them %d as the shell writes them\n",
                CrossTab->CrossRowCount, shell.rows(), shell.rowsInPlace());
    pellmor::bench::printSideBySide("sqlite3 shell, query once + TMP2 rewrite:",
                                    "cross tab Show (query, copy, TMP2 rewrite):", times);
    std::printf("peak resident memory %ld kB\n", pellmor::bench::statusKb("VmHWM"));
    return 0;
}
