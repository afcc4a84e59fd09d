// Exporting a grid of 100,000 rows x 6 columns into an .xlsx workbook: the
// program's own time and its peak memory. The spreadsheet application is
// /bin/true, so only the workbook is measured.
//   bench_export DATABASE [ROWS]    (runs on Qt's offscreen platform)
#include "bench/BenchSupport.h"
#include "bench/ProgramUnderBench.h"
#include "data/DBGrid.h"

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
    auto& details = DbAccess->ADODataSetDyn2;
    // The dialect of the auditors' queries limits the rows with TOP.
    details.setCommandText("SELECT TOP " + std::to_string(rows)
                           + " eableablg1.ANLAGE, eableablg1.SPARTE, eableablg1.ABLBELNR, eableablg1.ABLESTYP, "
                             "eableablg1.ISTABLART, te614.TEXT40 FROM eableablg1 LEFT JOIN te614 ON "
                             "eableablg1.ABLESTYP = te614.ABLESART");
    details.open();
    const long before = pellmor::bench::statusKb("VmHWM");
    const auto start = std::chrono::steady_clock::now();
    CheckAuditAction->DBGridToExcel(CheckAuditAction->DBGrid3, 1, 1);
    const double seconds = pellmor::bench::secondsSince(start);
    std::printf("exported %d rows x 6 columns in %.3f s\n", details.recordCount(), seconds);
    std::printf("peak resident memory %ld kB (before the export %ld kB)\n", pellmor::bench::statusKb("VmHWM"), before);
    return 0;
}
