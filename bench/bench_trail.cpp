// What the audit trail costs the auditor's steps: the check run, the details
// of one installation, the cross tab's Show of a query grouping the table by
// installation and type (well over a million rows on 5,000,000 readings),
// Grid2Excel of a grid of 100,000 readings and the related-data download,
// each run with the trail
// and without it, in turn, in one process on the same data. With the trail a
// step digests its result (and the download its file) and writes its history
// entry; without it, it does neither.
//   bench_trail DATABASE [ROUNDS]   (a demo database made with --scratch)
#include "bench/BenchSupport.h"
#include "bench/ProgramUnderBench.h"
#include "digest/TrailSwitch.h"
#include "export/Download.h"
#include "ui/CrossTab.h"
#include "ui/RelData.h"

#include <QApplication>
#include <QLineEdit>

#include <fstream>

#include <sys/resource.h>

namespace {

double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Timing {
    std::vector<double> wall[2];
    std::vector<double> otherThreads[2]; // CPU time of threads other than this one
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Rounds in the order with, without, without, with, ... so that a drift of
// the machine weighs on both alike.
Timing timeWithAndWithout(int rounds, const std::function<void()>& step)
{
    Timing timing;
    step(); // warms the page cache
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool with = (round + turn) % 2 == 0;
            pellmor::data::keepTrail(with);
            const double processCpu = cpuSeconds(RUSAGE_SELF);
            const double threadCpu = cpuSeconds(RUSAGE_THREAD);
            const auto start = std::chrono::steady_clock::now();
            step();
            timing.wall[with].push_back(pellmor::bench::secondsSince(start));
            timing.otherThreads[with].push_back((cpuSeconds(RUSAGE_SELF) - processCpu)
                                                - (cpuSeconds(RUSAGE_THREAD) - threadCpu));
        }
    }
    pellmor::data::keepTrail(true);
    return timing;
}

void report(const char* step, const Timing& timing)
{
    const double with = median(timing.wall[1]);
    const double without = median(timing.wall[0]);
    std::printf("%-10s with the trail %8.4f s, without %8.4f s: %+6.2f %%  (other threads' CPU %.3f s)\n", step,
                with, without, (with / without - 1) * 100, median(timing.otherThreads[1]));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Workbooks go to a spreadsheet application that does nothing, so that
    // only the program's work is timed.
    qputenv("PELLMOR_SPREADSHEET", "/bin/true");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_trail DATABASE [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
    pellmor::bench::ProgramUnderBench program(argv[1], "eableablg1");
    const std::filesystem::path out = std::filesystem::path(program.dir.path().toStdString()) / "Downloads";
    pellmor::exporting::setDownloadDirectory(out);

    const Timing check = timeWithAndWithout(rounds, [] { CheckAuditAction->ButtonCheckClick(); });
    std::printf("check: %d installations\n", CheckAuditAction->CheckRowCount);
    const Timing details = timeWithAndWithout(rounds * 10, [] { CheckAuditAction->ButtonDetailsClick(); });
    std::printf("details of installation %s: %d readings\n", qPrintable(CheckAuditAction->DBEditANLAGE->text()),
                DbAccess->ADODataSetDyn2.recordCount());

    std::ofstream(program.dir.filePath("konf1.txt").toStdString(), std::ios::binary)
        << "SELECT #.ANLAGE, #.ABLESTYP, COUNT(*) AS READINGS, MAX(#.ADAT) AS LAST FROM # GROUP BY #.ANLAGE, "
           "#.ABLESTYP\r\n";
    new TCrossTab(Pellmor->workspace);
    CrossTab->FormShow();
    const Timing crossTab = timeWithAndWithout(rounds, [] { CrossTab->ButtonShowClick(); });
    std::printf("cross tab: %d rows\n", CrossTab->CrossRowCount);

    program.showReadingsInDetails(100000);
    const Timing workbook =
        timeWithAndWithout(rounds, [] { CheckAuditAction->DBGridToExcel(CheckAuditAction->DBGrid3, 1, 1); });

    new TFormRelData(Pellmor->workspace);
    FormRelData->FormShow();
    FormRelData->setItemIndex(0);
    const Timing download = timeWithAndWithout(rounds, [] { FormRelData->ButtonShowClick(); });
    std::printf("download: %d joined rows\n", FormRelData->RelRowCount);

    std::printf("medians of %d rounds each (details %d):\n", rounds, rounds * 10);
    report("check", check);
    report("details", details);
    report("cross tab", crossTab);
    report("Grid2Excel", workbook);
    report("download", download);
    std::printf("peak resident memory %ld kB\n", pellmor::bench::statusKb("VmHWM"));
    return 0;
}
