// pellmor-import: brings an auditor's Access file or CSV export into the
// program's database, a SQLite file or a PostgreSQL server. Exit code 0 on
// success, 1 on a failure (one line that names the file, the table and the
// row where known), 2 on wrong arguments.
#include "tools/demo/KonfFiles.h"
#include "tools/import/AccessFile.h"
#include "tools/import/CodeColumns.h"
#include "tools/import/CsvSource.h"
#include "tools/import/ImportDatabase.h"
#include "tools/import/ImportOptions.h"
#include "tools/import/ImportPostgres.h"
#include "tools/import/ImportTarget.h"
#include "tools/import/ProgressDisplay.h"
#include "tools/import/TableListing.h"

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace pellmor::importing;

namespace {

// notes: lines for the summary (the tables of a file that are not imported).
std::vector<std::unique_ptr<TableSource>> openSources(const ImportOptions& options, ProgressDisplay& display,
                                                      std::unique_ptr<AccessFile>& access,
                                                      std::vector<std::string>& notes)
{
    std::vector<std::unique_ptr<TableSource>> sources;
    if (options.kind == ImportOptions::Kind::Csv) {
        CsvOptions csv;
        csv.table = options.tables.front();
        if (!options.separator.empty())
            csv.separator = options.separator == "tab" ? '\t' : options.separator.front();
        if (!options.encoding.empty())
            csv.encoding = options.encoding == "utf-8" ? CsvEncoding::Utf8 : CsvEncoding::Windows1252;
        for (const auto& [name, type] : options.columnTypes)
            csv.columnTypes.emplace_back(name, *parseCsvGivenType(type));
        csv.progress = [&](std::uint64_t read, std::uint64_t size) {
            display.scanning(options.file.filename().string(), read, size);
        };
        std::vector<std::string> given;
        for (const auto& [name, type] : options.columnTypes)
            given.push_back(name);
        sources.push_back(withCodesAsText(openCsv(options.file, csv), given));
        return sources;
    }
    AccessOptions accessOptions;
    accessOptions.jet3Charset = options.charset;
    access = std::make_unique<AccessFile>(options.file, accessOptions);
    std::vector<std::string> names = options.tables.empty() ? access->tableNames() : std::vector<std::string>();
    for (const std::string& name : options.tables) {
        names.push_back(name);
        for (const std::string& values : access->valueTablesOf(name))
            if (std::find(options.tables.begin(), options.tables.end(), values) == options.tables.end())
                names.push_back(values);
    }
    if (options.tables.empty())
        for (const auto& [name, target] : access->linkedTables())
            notes.push_back(name + ": linked to " + target + ", not imported");
    if (names.empty())
        throw ImportError(options.file.string(), "", 0,
                          notes.empty() ? "the file holds no tables" : "the file holds only linked tables");
    for (const std::string& name : names) {
        sources.push_back(withCodesAsText(access->table(name), {}));
        if (const std::string origin = access->origin(name); !origin.empty())
            notes.push_back(sources.back()->tableName() + ": " + origin);
        // Said at once and also under --quiet: what a table loses is never left unsaid.
        for (const std::string& warning : access->warnings(name))
            std::fprintf(stderr, "pellmor-import: warning: %s\n",
                         ImportError(options.file.string(), sources.back()->tableName(), 0, warning).what());
    }
    return sources;
}

// The tables and their columns' types as the import would create them; no
// database is opened, nor its name looked up.
int dryRun(const ImportOptions& options)
{
    ProgressDisplay display(stdout, options.quiet);
    std::unique_ptr<AccessFile> access;
    std::vector<std::string> notes;
    for (const auto& source : openSources(options, display, access, notes))
        std::fputs(tableListing(*source).c_str(), stdout);
    for (const std::string& note : notes)
        std::fprintf(stdout, "%s\n", note.c_str());
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

int run(const ImportOptions& options)
{
    if (options.dryRun)
        return dryRun(options);
    ProgressDisplay display(stdout, options.quiet);
    const std::optional<pellmor::data::ConnectionString> server = serverTarget(options.into, options.konf);
    const std::filesystem::path target =
        server ? std::filesystem::path() : importTarget(options.into, options.konf.value_or(programKonf()));
    // Every source is opened, and a CSV file read through once, before the
    // database is touched: a file that cannot be read changes nothing.
    std::unique_ptr<AccessFile> access;
    std::vector<std::string> notes;
    std::vector<std::unique_ptr<TableSource>> sources = openSources(options, display, access, notes);
    // Not silenced by --quiet: they are about the data, which a script's log should show.
    for (const auto& source : sources)
        for (const std::string& note : source->notes())
            std::fprintf(stderr, "pellmor-import: warning: %s, table %s: %s\n", options.file.string().c_str(),
                         source->tableName().c_str(), note.c_str());

    std::unique_ptr<TargetDatabase> database;
    if (server)
        database = std::make_unique<ImportPostgres>(*server);
    else
        database = std::make_unique<ImportDatabase>(target);
    for (const auto& source : sources) {
        display.beginTable(source->tableName(), source->expectedRows());
        const TableWritten written = database->write(*source, options.file.string(), options.layout,
                                                     [&](std::int64_t rows) { display.rows(rows); });
        display.endTable(written);
    }
    database->commit();
    display.summary(database->displayName());
    for (const std::string& note : notes)
        display.note(note);

    if (options.setup) {
        const auto absolute = std::filesystem::absolute(target).lexically_normal();
        const auto created = pellmor::demo::writeKonfFiles(*options.setup, absolute);
        for (const auto& file : created)
            display.note("created " + file.string());
        if (std::find(created.begin(), created.end(), *options.setup / "konf.ini") == created.end())
            display.note((*options.setup / "konf.ini").string() + " exists and was left as it is; its Data Source "
                         "should name " + absolute.string());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    ImportOptions options;
    try {
        options = parseImportOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& e) {
        std::fprintf(stderr, "pellmor-import: %s\n%s", e.what(), kImportUsage);
        return 2;
    }
    if (options.help) {
        std::fputs(kImportUsage, stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    try {
        return run(options);
    } catch (const ImportError& e) {
        std::fprintf(stderr, "pellmor-import: %s\n", e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pellmor-import: %s: %s\n", options.file.string().c_str(), e.what());
    }
    return 1;
}
