// The related-data download of the scope TMP1 beside the sqlite3 shell doing
// the same work once: the first 2,000,000 rows of the same join written as
// ';'-separated lines to a file, and the rows of the whole join counted, as
// the program keeps 2,000,000 rows and counts the rest; on the same database,
// with the peak memory of the whole program.
//   bench_download DATABASE     (a demo database made with --scratch)
#include "bench/BenchSupport.h"
#include "bench/ProgramUnderBench.h"
#include "bench/ShellBaseline.h"
#include "export/Download.h"
#include "export/DownloadRows.h"
#include "ui/RelData.h"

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
    new TFormRelData(Pellmor->workspace);
    FormRelData->FormShow();
    FormRelData->setItemIndex(0);

    using pellmor::exporting::DownloadRows;
    const std::string query = pellmor::exporting::downloadQuery("TMP1", "eableablg1");
    const std::string shellFile = (out / "shell.csv").string();
    std::filesystem::create_directories(out);
    // Header and CR LF line ends as in the program's file.
    const std::string script = program.dir.filePath("download.sql").toStdString();
    pellmor::bench::writeTextFile(script, ".mode list\n.headers on\n.separator \";\" \"\\r\\n\"\n.output "
                                              + pellmor::bench::shellQuote(shellFile) + "\n" + query + " LIMIT "
                                              + std::to_string(DownloadRows::kCutOff) + ";\n.output stdout\n"
                                              + ".headers off\nSELECT count(*) FROM (" + query + ");\n");
    const std::string shell = pellmor::bench::sqliteScriptCommand(database, script) + " > /dev/null";

    const auto times = pellmor::bench::timeSideBySide(shell, [] { FormRelData->ButtonShowClick(); });
    const auto file = out / "eableablg_target_eableablg1_all.csv";
    std::printf("joined rows: %d; file %.1f MB, shell's file %.1f MB\n", FormRelData->RelRowCount,
                std::filesystem::file_size(file) / 1e6, std::filesystem::file_size(shellFile) / 1e6);
    pellmor::bench::printSideBySide("sqlite3 shell, 2,000,000 rows to a ';' file + count:",
                                    "download (query, count, store, file):", times);
    std::printf("peak resident memory of the program %ld kB\n", pellmor::bench::statusKb("VmHWM"));
    return 0;
}
