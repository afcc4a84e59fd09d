// The related-data download of the scope TMP1 beside the sqlite3 shell writing
// the same join as ';'-separated text (.mode list, .separator ";") to a file,
// on the same database; and the peak memory of the whole program.
//   bench_download DATABASE     (a demo database made with --scratch)
#include "bench/BenchSupport.h"
#include "bench/ProgramUnderBench.h"
#include "export/Download.h"
#include "export/RelData.h"

#include <QApplication>

#include <filesystem>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_download DATABASE\n");
        return 2;
    }
    const std::string database = argv[1];
    pellmor::bench::ProgramUnderBench program(database, "eableablg1");
    const std::filesystem::path out = std::filesystem::path(program.dir.path().toStdString()) / "Downloads";
    pellmor::exporting::setDownloadDirectory(out);
    new TFormRelData();
    FormRelData->FormShow();
    FormRelData->setItemIndex(0);

    const std::string query = pellmor::exporting::downloadQuery("TMP1", "eableablg1");
    const std::string shellFile = (out / "shell.csv").string();
    std::filesystem::create_directories(out);
    const std::string shell = "sqlite3 -list -separator ';' " + pellmor::bench::shellQuote(database) + " "
                              + pellmor::bench::shellQuote(query) + " > " + pellmor::bench::shellQuote(shellFile);

    const auto times = pellmor::bench::timeSideBySide(shell, [] { FormRelData->ButtonShowClick(); });
    const auto file = out / "eableablg_target_eableablg1_all.csv";
    std::printf("joined rows: %d; file %.1f MB, shell's file %.1f MB\n", FormRelData->RelRowCount,
                std::filesystem::file_size(file) / 1e6, std::filesystem::file_size(shellFile) / 1e6);
    pellmor::bench::printSideBySide("sqlite3 shell, join to a ';' file:", "download (query, store, file):", times);
    std::printf("peak resident memory of the program %ld kB\n", pellmor::bench::statusKb("VmHWM"));
    return 0;
}
