// Exporting a grid of 100,000 rows x 6 columns into an .xlsx workbook: the
// program's own time and its peak memory. The spreadsheet application is
// /bin/true, so only the workbook is measured.
//   bench_export DATABASE [ROWS]    (runs on Qt's offscreen platform)
#include "bench/BenchSupport.h"
#include "bench/ProgramUnderBench.h"
#include "ui/kit/DBGrid.h"

#include <QApplication>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("PELLMOR_SPREADSHEET", "/bin/true");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_export DATABASE [ROWS]\n");
        return 2;
    }
    const int rows = argc > 2 ? std::atoi(argv[2]) : 100000;
    pellmor::bench::ProgramUnderBench program(argv[1], "eableablg1");
    program.showReadingsInDetails(rows);
    const long before = pellmor::bench::statusKb("VmHWM");
    const auto start = std::chrono::steady_clock::now();
    CheckAuditAction->DBGridToExcel(CheckAuditAction->DBGrid3, 1, 1);
    const double seconds = pellmor::bench::secondsSince(start);
    std::printf("exported %d rows x 6 columns in %.3f s\n", DbAccess->ADODataSetDyn2.recordCount(), seconds);
    std::printf("peak resident memory %ld kB (before the export %ld kB)\n", pellmor::bench::statusKb("VmHWM"), before);
    return 0;
}
