// The whole check run (query, count, copy of up to 1,000,000 installations,
// rewrite of TMP1) beside the sqlite3 shell doing the same work once: the
// check query in full with its rows to /dev/null, then DROP, CREATE and
// INSERT INTO TMP1 of the same installations in one transaction, read from a
// table prepared before the timing.
//   bench_check_run DATABASE [TABLE]    (runs on Qt's offscreen platform)
#include "bench/BenchSupport.h"
#include "bench/ProgramUnderBench.h"
#include "bench/ShellBaseline.h"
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

    pellmor::bench::ProgramUnderBench program(database, table);
    // The query exactly as the check run composes it, with the configured type.
    const std::string query = pellmor::check::checkQuery(table, Pellmor->CheckTypeCode.toStdString());
    const pellmor::bench::ScratchBaseline shell(database, program.dir.path().toStdString(), query, "TMP1",
                                                TCheckAuditAction::kInstallationCutOff);

    const auto times = pellmor::bench::timeSideBySide(shell.command(), [] { CheckAuditAction->ButtonCheckClick(); });
    std::printf("installations found: %d; written to TMP1: %d, of them %d as the shell writes them\n",
                CheckAuditAction->CheckRowCount, shell.rows(), shell.rowsInPlace());
    pellmor::bench::printSideBySide("sqlite3 shell, query once + TMP1 rewrite:",
                                    "check run (query, count, copy, TMP1 rewrite):", times);
    std::printf("peak resident memory %ld kB\n", pellmor::bench::statusKb("VmHWM"));
    return 0;
}
